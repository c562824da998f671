/*
 * Builds the roff source of the vizod-cli(1) manual page from the same command tables the help
 * uses. ManualPage writes the sections in a fixed order: the title, one synopsis per command
 * through RoffSynopsis, the program's description, each command with its options and operands, the
 * general options, the exit statuses of kExitStatuses, an example and related pages. Every text
 * taken from a table passes through Roff, so backslashes and hyphens print as typed.
 */
#include "cli/manual_page.h"

#include <string>
#include <string_view>

#include "base/version.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"

namespace vizod::cli {

namespace {

// Text as roff prints it: a backslash and a hyphen-minus are escaped, and a line that would
// start with a control character does not.
std::string Roff(std::string_view text) {
  std::string out;
  if (text.starts_with('.') || text.starts_with('\'')) out = "\\&";
  for (const char c : text) {
    if (c == '\\') {
      // \e prints a literal backslash and \- a hyphen-minus rather than a typographic hyphen, so
      // option names and paths can be copied from the page.
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Paragraphs of the tables' texts (a blank line between them), each filled by roff.
std::string Paragraphs(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  // The loop runs while at <= size, so an empty text still gives one .PP. For "a\n\nb" (size 4),
  // end is 1 and "a" goes out with at = 3; then find fails, end becomes 4, "b" goes out and at = 6
  // ends the loop. A text ending in "\n\n" gives a last, empty paragraph.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find("\n\n", at), text.size());
    out += ".PP\n" + Roff(text.substr(at, end - at)) + "\n";
    at = end + 2;
  }
  return out;
}

// A word without any lowercase ASCII letter counts as a value name: "FILE" or "AAAA-MM-DD" get
// italics, "help" stays plain.
bool IsValueName(std::string_view word) {
  return !word.empty() &&
         word.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
}

// The help's synopsis with the options in bold and what the user fills in in italics.
std::string RoffSynopsis(const Command& command) {
  const std::string plain = Synopsis(command);
  std::string out = ".B vizod\\-cli " + std::string(command.name) + "\n";
  // at is the space before the third word. The first two words are left out, since the .B line
  // above already names the program and the command.
  std::size_t at = plain.find(' ', plain.find(' ') + 1);
  std::string line;
  while (at != std::string::npos && at < plain.size()) {
    const std::size_t end = std::min(plain.find(' ', at + 1), plain.size());
    std::string_view word = std::string_view(plain).substr(at + 1, end - at - 1);
    at = end;
    std::string before, after;
    // Brackets and parentheses in front, and ']', ')' or '.' behind, are moved aside so that only
    // the bare word takes a font. "[--out" gives "[" plus a bold "--out"; "FILE...]" gives an
    // italic "FILE" followed by "...]".
    while (!word.empty() && (word.front() == '[' || word.front() == '(')) {
      before += word.front();
      word.remove_prefix(1);
    }
    while (!word.empty() && (word.back() == ']' || word.back() == ')' || word.back() == '.')) {
      after.insert(after.begin(), word.back());
      word.remove_suffix(1);
    }
    // A font change is always closed by \fR, so the brackets and the next word come out in roman.
    const char* font = word.starts_with("--") ? "\\fB" : IsValueName(word) ? "\\fI" : "";
    line += (line.empty() ? "" : " ") + before + (*font ? font + Roff(word) + "\\fR" : Roff(word)) +
            after;
  }
  return out + line + "\n.br\n";
}

std::string Entry(std::string_view label, std::string_view help, bool bold) {
  // Bold labels are used for the general options and the exit codes, italic ones for a command's
  // operands.
  return ".TP\n" + std::string(bold ? "\\fB" : "\\fI") + Roff(label) + "\\fR\n" + Roff(help) + "\n";
}

std::string OptionEntry(const Option& option) {
  std::string label = "\\fB" + Roff(option.name) + "\\fR";
  if (!option.value.empty()) label += " \\fI" + Roff(option.value) + "\\fR";
  return ".TP\n" + label + "\n" + Roff(option.help) + "\n";
}

}  // namespace

std::string ManualPage() {
  // The .TH fields are the title, section, date, source and manual name; .nh turns hyphenation off
  // and .ad l sets ragged-right text.
  std::string page = std::string(".TH VIZOD-CLI 1 \"dezembro de 2026\" \"VIZOD-U ") + kVersion +
                     "\" \"Comandos do usuário\"\n"
                     ".nh\n.ad l\n"
                     ".SH NOME\n"
                     "vizod-cli \\- gera, converte e confere o arquivo de lote RPS (NFS-e) dos "
                     "cupons fiscais\n"
                     ".SH SINOPSE\n";
  // Each command's synopsis ends in .br, so each one starts a line of its own.
  for (const Command& command : Commands()) page += RoffSynopsis(command);
  page +=
      ".B vizod\\-cli help\n.RI [ COMANDO ]\n.br\n"
      ".B vizod\\-cli\n.RB ( \\-\\-help \" | \" \\-\\-version )\n"
      ".SH DESCRIÇÃO\n" +
      Paragraphs(kProgramDescription) + ".SH COMANDOS\n";
  for (const Command& command : Commands()) {
    page += ".SS " + Roff(command.name) + "\n" + Paragraphs(command.description);
    for (const Option& option : command.options) page += OptionEntry(option);
    for (const Operand& operand : command.operands)
      page += Entry(operand.name, operand.help, false);
  }
  page +=
      ".SH OPÇÕES GERAIS\n" +
      Entry("-h, --help", "mostra a ajuda do programa, ou do comando que a precede, e sai", true) +
      Entry("--version", "mostra a versão do programa e sai", true) +
      ".SH CÓDIGOS DE SAÍDA\nOs mesmos em todos os comandos:\n";
  // The exit status is printed as its number, which is the label a script compares against.
  for (const ExitStatusRow& row : kExitStatuses)
    page += Entry(std::to_string(static_cast<int>(row.status)), row.meaning, true);
  page +=
      ".SH EXEMPLO\n"
      "A impressora de exemplo, instalada em /usr/share/vizod\\-u/samples/printer:\n"
      ".PP\n"
      ".EX\n"
      "vizod\\-cli generate \\-\\-mf /usr/share/vizod\\-u/samples/printer/SAMPLE.MF \\e\n"
      "  \\-\\-mfd /usr/share/vizod\\-u/samples/printer/SAMPLE.MFD \\e\n"
      "  \\-\\-from 2026\\-11\\-01 \\-\\-to 2026\\-11\\-30 \\-\\-out .\n"
      ".EE\n"
      ".SH VEJA TAMBÉM\n"
      ".BR vizod\\-u (1),\n"
      ".BR kvmfd\\-dumps (1),\n"
      ".BR kavro\\-ecf\\-emulator (1),\n"
      "/usr/share/doc/vizod\\-u/guia\\-do\\-usuario.md,\n"
      "/usr/share/doc/vizod\\-u/report.md\n";
  return page;
}

}  // namespace vizod::cli
