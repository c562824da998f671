/*
 * Parses a command's words against its table row and builds the help, synopsis, usage-error and
 * version texts from the same rows. The Arguments constructor reads the words once, sorting
 * options from operands. It then checks required options, the exclusive groups of options (the
 * ways) and the operand count, and throws UsageError at the first problem. Synopsis lays out
 * options by their Need. CommandHelp and ProgramHelp align rows with Rows, wrap them with Wrapped
 * at kLineWidth columns and end with the exit-status table. Given options are kept in the order
 * seen, and Has, Value and Find search them linearly.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "cli/exit_status.h"

namespace vizod::cli {

namespace {

// Wrapping keeps lines within this width, except that a word longer than the room goes whole on a
// line of its own.
constexpr std::size_t kLineWidth = 79;
// A wider label does not widen the help column; Rows puts such a label on its own line instead.
constexpr std::size_t kMaxLabelWidth = 26;

// The size check makes a lone "-" an operand; "--" passes here and the caller treats it as the end
// of the options.
bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

// Exact-name search in table order, so if two rows share a name only the first is ever reached.
const Option* FindOption(const Command& command, std::string_view name) {
  for (const Option& option : command.options)
    if (option.name == name) return &option;
  return nullptr;
}

// "a", "a e b", "a, b e c".
std::string ListedWithAnd(const std::vector<std::string_view>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator comes before the item being added, and " e " is used only when that item is
    // the last one.
    if (i > 0) text += i + 1 == items.size() ? " e " : ", ";
    text += items[i];
  }
  return text;
}

std::string JoinedWithSlash(const std::vector<std::string_view>& items) {
  std::string text;
  // For example {"--mf", "--mfd"} gives "--mf/--mfd".
  for (std::string_view item : items) text += (text.empty() ? "" : "/") + std::string(item);
  return text;
}

// Keeps table order, which is the order used in messages such as "informe --mf e --mfd".
std::vector<std::string_view> NamesOf(const Command& command, Option::Need need) {
  std::vector<std::string_view> names;
  for (const Option& option : command.options)
    if (option.need == need) names.push_back(option.name);
  return names;
}

// The characters of a UTF-8 text, as a terminal shows them side by side.
std::size_t Columns(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes, counts
  // as one column.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The words of `text` in lines of at most kLineWidth columns, each after `indent` blanks
// but the first, which goes after what the caller already wrote (`used` columns).
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t used) {
  std::string out;
  // Starting at `used` makes the first line count what the caller already wrote on it.
  std::size_t column = used;
  bool lineStarted = false;
  std::size_t at = 0;
  while (at < text.size()) {
    // find gives npos after the last blank; clamping to the size makes the last word run to the
    // end.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    // After the last word `at` is one past the size, which ends the loop.
    at = end + 1;
    // Runs of blanks give empty words, which are skipped, so doubled spaces collapse into one.
    if (word.empty()) continue;
    // The 1 is the blank before the word, and a line only breaks once it holds a word. Example: at
    // column 75, a 4-column word gives 75+1+4=80>79, so it starts a new line at `indent`.
    if (lineStarted && column + 1 + Columns(word) > kLineWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStarted = false;
    }
    if (lineStarted) {
      out += ' ';
      ++column;
    }
    out += word;
    column += Columns(word);
    lineStarted = true;
  }
  // The result always ends in a newline; empty text gives just "\n".
  return out + "\n";
}

// Paragraphs, each wrapped, a blank line between them.
std::string WrappedParagraphs(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  // `<=` lets empty text still yield one (empty) paragraph. After the last paragraph `end` is the
  // size, so `at` becomes size+2 and the loop stops.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find("\n\n", at), text.size());
    // Each Wrapped result already ends in "\n", so this one newline makes the blank line between
    // paragraphs.
    if (!out.empty()) out += "\n";
    out += Wrapped(text.substr(at, end - at), 0, 0);
    at = end + 2;
  }
  return out;
}

struct Row {
  std::string label;
  // A view into the command table or a literal, so the text must outlive the row.
  std::string_view help;
};

// `  label    help`, the helps in one column.
std::string Rows(const std::vector<Row>& rows) {
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, Columns(row.label));
  // Widest label capped at 26, plus 2 leading blanks and at least 2 before the help. Labels of 10
  // and 30 columns give min(30,26)+4 = 30.
  width = std::min(width, kMaxLabelWidth) + 4;
  std::string out;
  for (const Row& row : rows) {
    std::string line = "  " + row.label;
    // A label too long to leave two blanks before the help column is written alone, and its help
    // starts on the next line, padded from empty.
    if (Columns(line) + 2 > width) {
      out += line + "\n";
      line.clear();
    }
    line += std::string(width - Columns(line), ' ');
    // Continuation lines of the help are indented to the help column.
    out += line + Wrapped(row.help, width, width);
  }
  return out;
}

std::string OptionLabel(const Option& option) {
  // A switch shows its name only; an option with a value shows both, as in "--out PASTA".
  return std::string(option.name) + (option.value.empty() ? "" : " " + std::string(option.value));
}

std::string ExitStatusRows() {
  std::vector<Row> rows;
  for (const ExitStatusRow& row : kExitStatuses)
    rows.push_back({std::to_string(static_cast<int>(row.status)), row.meaning});
  return Rows(rows);
}

constexpr std::string_view kHelpLabel = "-h, --help";
constexpr std::string_view kHelpHelp = "mostra esta ajuda e sai";

}  // namespace

// Linear search over Commands(); an unknown name gives null, which UsageErrorText accepts.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

Arguments::Arguments(const Command& command, const std::vector<std::string>& words) {
  // Once set, every later word is an operand, even one starting with '-'.
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || !IsOptionWord(word)) {
      operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only words starting with "--" may carry "=value": "--out=x" gives the name "--out". A word
    // like "-x=1" is looked up whole, since substr with npos keeps the full word.
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const Option* option = FindOption(command, name);
    if (option == nullptr) throw UsageError("opção desconhecida: " + name);
    // The name views the table's text, so the Given does not depend on the lifetime of `words`.
    Given given{option->name, {}};
    if (option->value.empty()) {
      if (equals != std::string::npos) throw UsageError(name + " não leva valor");
    } else if (equals != std::string::npos) {
      given.value = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // Takes the next word even if it starts with '-', and ++i keeps that word from being read
      // again as an option or an operand.
      given.value = words[++i];
    } else {
      throw UsageError(name + " precisa de um valor");
    }
    if (Find(option->name) != nullptr) {
      // A switch said twice says the same; two values leave the user's intent unknown.
      if (option->value.empty()) continue;
      throw UsageError("opção repetida: " + name);
    }
    given_.push_back(std::move(given));
  }

  // Checked after all the words, so one message names every missing option, as in "informe --from,
  // --to e --out".
  std::vector<std::string_view> missing;
  for (const Option& option : command.options)
    if (option.need == Option::Need::kRequired && !Has(option.name)) missing.push_back(option.name);
  if (!missing.empty()) throw UsageError("informe " + ListedWithAnd(missing));

  // Each way's options, the ways a command has in order; the options of each given.
  std::vector<std::vector<std::string_view>> ways, givenByWay;
  // Needs with no options are skipped, so `ways` holds only the ways a command actually has, in
  // order.
  for (const Option::Need need :
       {Option::Need::kFirstWay, Option::Need::kSecondWay, Option::Need::kThirdWay}) {
    std::vector<std::string_view> names = NamesOf(command, need);
    if (names.empty()) continue;
    std::vector<std::string_view> given;
    for (std::string_view name : names)
      if (Has(name)) given.push_back(name);
    ways.push_back(std::move(names));
    givenByWay.push_back(std::move(given));
  }
  if (!ways.empty()) {
    const std::vector<std::string_view>* firstGiven = nullptr;
    bool complete = false;
    std::string alternatives;
    for (std::size_t way = 0; way < ways.size(); ++way) {
      if (!givenByWay[way].empty()) {
        // A second way with any option given throws, as with generate's --mf plus --automatic:
        // "--automatic não combina com --mf".
        if (firstGiven != nullptr)
          throw UsageError(JoinedWithSlash(givenByWay[way]) + " não combina com " +
                           JoinedWithSlash(*firstGiven));
        firstGiven = &givenByWay[way];
      }
      // With the check above, passing requires one way to be complete and no other way to be
      // touched. For generate with only --mf the error is "informe --mf e --mfd, ou --automatic".
      complete = complete || givenByWay[way].size() == ways[way].size();
      alternatives += (way == 0 ? "" : ", ou ") + ListedWithAnd(ways[way]);
    }
    if (!complete) throw UsageError("informe " + alternatives);
  }

  const std::size_t wanted = command.operands.size();
  // Names only the operands still missing; convert given one word reports "informe ARQUIVO_RPS".
  if (operands_.size() < wanted) {
    std::vector<std::string_view> names;
    for (std::size_t i = operands_.size(); i < wanted; ++i)
      names.push_back(command.operands[i].name);
    throw UsageError("informe " + ListedWithAnd(names));
  }
  if (operands_.size() > wanted && !command.lastOperandRepeats)
    throw UsageError("argumento a mais: " + operands_[wanted]);
}

const Arguments::Given* Arguments::Find(std::string_view option) const {
  for (const Given& given : given_)
    if (given.name == option) return &given;
  return nullptr;
}

bool Arguments::Has(std::string_view option) const {
  return Find(option) != nullptr;
}

const std::string& Arguments::Value(std::string_view option) const {
  // A static empty string keeps the returned reference valid when the option is absent.
  static const std::string kNone;
  const Given* given = Find(option);
  return given ? given->value : kNone;
}

std::string Synopsis(const Command& command) {
  std::string text = "vizod-cli " + std::string(command.name);
  bool waysShown = false;
  auto way = [&](Option::Need need) {
    std::string part;
    for (const Option& option : command.options)
      if (option.need == need) part += (part.empty() ? "" : " ") + OptionLabel(option);
    return part;
  };
  for (const Option& option : command.options) {
    switch (option.need) {
      case Option::Need::kOptional:
        text += " [" + OptionLabel(option) + "]";
        break;
      case Option::Need::kRequired:
        text += " " + OptionLabel(option);
        break;
      case Option::Need::kFirstWay:
      case Option::Need::kSecondWay:
      case Option::Need::kThirdWay:
        // The whole group, gathered from every way option, is written once, where the first way
        // option sits in the table. The third way is added only if the command has one.
        if (!waysShown) {
          text += " (" + way(Option::Need::kFirstWay) + " | " + way(Option::Need::kSecondWay);
          if (const std::string third = way(Option::Need::kThirdWay); !third.empty())
            text += " | " + third;
          text += ")";
        }
        waysShown = true;
        break;
    }
  }
  for (const Operand& operand : command.operands) text += " " + std::string(operand.name);
  // The dots attach to the last operand name, as in "ARQUIVO_RPS...".
  if (command.lastOperandRepeats) text += "...";
  return text;
}

std::string CommandHelp(const Command& command) {
  // The first synopsis line counts the 5 columns of "uso: ", and its continuation lines are
  // indented by 7 blanks.
  std::string text = "uso: " + Wrapped(Synopsis(command), 7, 5) + "\n" +
                     WrappedParagraphs(command.description) + "\nOpções:\n";
  std::vector<Row> options;
  for (const Option& option : command.options)
    options.push_back({OptionLabel(option), option.help});
  // The -h/--help row is added to every command's help rather than taken from the table.
  options.push_back({std::string(kHelpLabel), kHelpHelp});
  text += Rows(options);
  // The Argumentos section appears only for commands that have operands.
  if (!command.operands.empty()) {
    std::vector<Row> operands;
    for (const Operand& operand : command.operands)
      operands.push_back({std::string(operand.name), operand.help});
    text += "\nArgumentos:\n" + Rows(operands);
  }
  return text + "\nCódigos de saída:\n" + ExitStatusRows();
}

std::string ProgramHelp() {
  std::string text =
      "uso: vizod-cli COMANDO [OPÇÕES] [ARQUIVOS]\n"
      "     vizod-cli --help | --version\n\n" +
      WrappedParagraphs(kProgramDescription) + "\nComandos:\n";
  std::vector<Row> commands;
  for (const Command& command : Commands())
    commands.push_back({std::string(command.name), command.summary});
  // help is not a table command, so its row is added by hand.
  commands.push_back({"help [COMANDO]", "mostra a ajuda do programa ou de um comando"});
  text += Rows(commands);
  text += "\nOpções:\n" + Rows({{std::string(kHelpLabel), kHelpHelp},
                                {"--version", "mostra a versão do programa e sai"}});
  text += "\n" + WrappedParagraphs(
                     "Cada comando mostra as suas opções com --help, como em vizod-cli generate "
                     "--help. O manual: man vizod-cli.");
  return text + "\nCódigos de saída:\n" + ExitStatusRows();
}

std::string UsageErrorText(const Command* command, std::string_view problem) {
  // A null command gives the program-wide synopsis, the same as the first line of ProgramHelp.
  const std::string program =
      command ? "vizod-cli " + std::string(command->name) : std::string("vizod-cli");
  const std::string synopsis =
      command ? Synopsis(*command) : "vizod-cli COMANDO [OPÇÕES] [ARQUIVOS]";
  return program + ": " + std::string(problem) + "\nuso: " + synopsis + "\nTente \"" + program +
         " --help\" para mais informações.\n";
}

std::string VersionText() {
  return std::string("vizod-cli (VIZOD-U) ") + kVersion + "\n";
}

}  // namespace vizod::cli
