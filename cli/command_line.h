#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vizod::cli {

class Arguments;

// One option of a command, as its help, its manual page and its parser know it.
struct Option {
  enum class Need {
    kOptional,
    kRequired,
    // The options of a command marked kFirstWay, or else those marked kSecondWay (or else
    // kThirdWay), all of them, never a mix: `(--mf MF --mfd MFD | --automatic)`.
    kFirstWay,
    kSecondWay,
    kThirdWay,
  };
  std::string_view name;   // "--out"
  std::string_view value;  // what the option takes ("PASTA"), empty for a switch
  Need need = Need::kOptional;
  std::string_view help;  // a phrase in Portuguese, lower case, no final stop
};

// A word after the options: a file, most often.
struct Operand {
  std::string_view name;  // "ARQUIVO_RPS"
  std::string_view help;
};

// What the command does when its arguments are right: the exit status (exit_status.h).
using CommandRun = int (*)(const Arguments& arguments);

struct Command {
  std::string_view name;     // "convert"
  std::string_view summary;  // one line for the program's help
  // Paragraphs of the command's help and manual page, separated by blank lines.
  std::string_view description;
  std::span<const Option> options;
  std::span<const Operand> operands;
  // Whether the last operand may be given once or more (`ARQUIVO_RPS...`).
  bool lastOperandRepeats = false;
  CommandRun run = nullptr;
};

// What the program does, for its help and its manual page.
inline constexpr std::string_view kProgramDescription =
    "Gera o arquivo de lote RPS da Nota Fiscal Paulistana (NFS-e de São Paulo) com os serviços "
    "dos cupons fiscais de uma impressora fiscal Kavro (ECF), confere arquivos RPS pelas regras "
    "da prefeitura e escreve o relatório do período.";

// Every command of vizod-cli, in the order the help lists them (command_table.cpp).
std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// Wrong arguments, with the user's text in Portuguese ("opção desconhecida: --foo").
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command's arguments read against its table. `--name value` and `--name=value` both give a
// value; `--` ends the options; a lone `-` is an operand.
class Arguments {
 public:
  // Throws UsageError when the arguments do not fit the command's table.
  Arguments(const Command& command, const std::vector<std::string>& words);

  bool Has(std::string_view option) const;
  // The option's value; the empty text when it was not given.
  const std::string& Value(std::string_view option) const;
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  struct Given {
    std::string_view name;
    std::string value;
  };
  const Given* Find(std::string_view option) const;

  std::vector<Given> given_;
  std::vector<std::string> operands_;
};

// `vizod-cli convert [--no-discount] --im IM ARQUIVO_COTEPE ARQUIVO_RPS`, without "uso: ".
std::string Synopsis(const Command& command);
// The command's help, the answer to `vizod-cli COMMAND --help`.
std::string CommandHelp(const Command& command);
// The program's help, the answer to `vizod-cli --help`.
std::string ProgramHelp();
// What the program prints for a usage error of a command (null for the program itself): the
// problem, the synopsis and where the help is.
std::string UsageErrorText(const Command* command, std::string_view problem);
// `vizod-cli (VIZOD-U) 1.0.0.1`
std::string VersionText();

}  // namespace vizod::cli
