/*
 * Checks how vizod-cli reads its command line, both in process through the command table and by
 * running the program. Parsing cases build cli::Arguments against a command's table and compare
 * the UsageError message; the other tests run every command from cli::Commands() and compare
 * stderr, help, version and exit status. The help texts also drive the manual page check: every
 * option they mention must appear in the roff text. One last case gives each command a missing
 * input and expects status 3 and an untouched folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/command_line.h"
#include "cli/manual_page.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

using cli::Arguments;
using cli::Command;

test::ProgramRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), VIZOD_CLI);
  return test::RunProgram(args);
}

const Command& Named(const char* name) {
  const Command* command = cli::FindCommand(name);
  EXPECT_NE(command, nullptr) << name;
  return *command;
}

// The usage problem the arguments give, or "" when the table takes them.
std::string ProblemOf(const char* command, const std::vector<std::string>& words) {
  try {
    // Building Arguments does the whole check and throws UsageError on the first problem, so
    // reaching the next line means the words were accepted.
    const Arguments arguments(Named(command), words);
    return "";
  } catch (const cli::UsageError& error) {
    return error.what();
  }
}

TEST(CommandLineTest, ReadsArgumentsAgainstTheTable) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
    const char* problem;
  };
  // The cases show that "--" ends the options, so "-a" and "--b" after it are operands, and that a
  // lone "-" counts as an operand. Repeating --im in convert is refused, while "--all --all" in
  // check is accepted, so repetition is decided per option.
  const Case cases[] = {
      {"convert", {"--im", "1", "a", "b"}, ""},
      {"convert", {"--im=1", "a", "b"}, ""},
      {"convert", {"--im", "1", "--", "-a", "--b"}, ""},
      {"convert", {"--im", "1", "-", "b"}, ""},
      {"convert", {"--im", "1", "--im", "2", "a", "b"}, "opção repetida: --im"},
      {"convert", {"--no-discount=sim", "--im", "1", "a", "b"}, "--no-discount não leva valor"},
      {"convert", {"a", "b", "--im"}, "--im precisa de um valor"},
      {"convert", {"--foo=1", "a", "b"}, "opção desconhecida: --foo"},
      {"convert", {"-x", "a", "b"}, "opção desconhecida: -x"},
      {"convert", {"a", "b"}, "informe --im"},
      {"convert", {"--im", "1", "a"}, "informe ARQUIVO_RPS"},
      {"convert", {"--im", "1", "a", "b", "c"}, "argumento a mais: c"},
      {"check", {"a", "b", "c"}, ""},
      {"check", {"--all", "--all", "a"}, ""},
      {"check", {}, "informe ARQUIVO_RPS"},
      {"generate", {"--out", "o"}, "informe --from e --to"},
      {"generate",
       {"--from", "f", "--to", "t", "--out", "o", "--mf", "a"},
       "informe --mf e --mfd, ou --automatic"},
      {"generate",
       {"--from", "f", "--to", "t", "--out", "o", "--automatic", "--mf", "a"},
       "--automatic não combina com --mf"},
      {"generate",
       {"--from", "f", "--to", "t", "--out", "o", "--automatic", "x"},
       "argumento a mais: x"},
      {"archive", {"--verify", "a"}, ""},
      {"archive", {"--automatic", "--out", "o"}, ""},
      {"archive", {"--out", "o"}, "informe --mf e --mfd, ou --automatic, ou --verify"},
      {"archive", {"--verify", "a", "--mfd", "b"}, "--verify não combina com --mfd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(ProblemOf(c.command, c.words), c.problem);
  }
  // "--x" follows "--", so it is kept as an operand, and the value given with "=" keeps its dots
  // unchanged.
  const Arguments given(Named("convert"), {"--im=4.567", "--", "--x", "b"});
  EXPECT_EQ(given.Value("--im"), "4.567");
  EXPECT_FALSE(given.Has("--no-discount"));
  EXPECT_EQ(given.operands(), (std::vector<std::string>{"--x", "b"}));
}

// Every command names an option it does not know, in Portuguese, with its usage, and exits 2.
TEST(CommandLineTest, UnknownOptionsAreNamedInEveryCommand) {
  for (const Command& command : cli::Commands()) {
    const std::string name(command.name);
    SCOPED_TRACE(name);
    const test::ProgramRun run = RunCli({name, "--foo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The expected stderr has three lines: the problem after the command name, the synopsis, and
    // the hint to ask for help.
    EXPECT_EQ(run.err, "vizod-cli " + name +
                           ": opção desconhecida: --foo\nuso: " + cli::Synopsis(command) +
                           "\nTente \"vizod-cli " + name + " --help\" para mais informações.\n");
  }
  // Without a command, "--foo" is an unknown option and "foo" an unknown command; the shared stem
  // "desconhecid" matches both the feminine and masculine endings.
  for (const std::string word : {"--foo", "foo"}) {
    const test::ProgramRun run = RunCli({word});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with(std::string("vizod-cli: ") +
                                    (word == "foo" ? "comando" : "opção") + " desconhecid"))
        << run.err;
  }
}

// Help goes to standard output with status 0, in one form for every way of asking.
TEST(CommandLineTest, HelpAndVersionGoToStandardOutput) {
  const std::string program = RunCli({"--help"}).out;
  EXPECT_TRUE(program.starts_with("uso: vizod-cli COMANDO")) << program;
  for (const Command& command : cli::Commands())
    EXPECT_NE(program.find("\n  " + std::string(command.name) + " "), std::string::npos);
  for (const std::vector<std::string>& asking :
       std::vector<std::vector<std::string>>{{"-h"}, {"help"}}) {
    const test::ProgramRun run = RunCli(asking);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, program);
    EXPECT_EQ(run.err, "");
  }
  for (const Command& command : cli::Commands()) {
    const std::string name(command.name);
    SCOPED_TRACE(name);
    const std::string help = RunCli({name, "--help"}).out;
    EXPECT_TRUE(help.starts_with("uso: vizod-cli " + name + " ")) << help;
    for (const cli::Option& option : command.options)
      EXPECT_NE(help.find("  " + std::string(option.name)), std::string::npos) << option.name;
    for (const std::vector<std::string>& asking : std::vector<std::vector<std::string>>{
             {name, "-h"}, {"help", name}, {name, "--foo", "--help"}}) {
      const test::ProgramRun run = RunCli(asking);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, help);
      EXPECT_EQ(run.err, "");
    }
  }
  const test::ProgramRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("vizod-cli (VIZOD-U) ") + kVersion + "\n");
}

// Whatever the help names, option or exit status, the manual page names too.
TEST(CommandLineTest, ManualPageListsWhatTheHelpLists) {
  const std::string page = cli::ManualPage();
  std::set<std::string> named;
  std::vector<std::string> helps = {RunCli({"--help"}).out};
  for (const Command& command : cli::Commands())
    helps.push_back(RunCli({std::string(command.name), "--help"}).out);
  for (const std::string& help : helps) {
    // Collects every word that starts with "--" in the help texts; the word ends at the first
    // character that is not a lowercase letter or a hyphen. For example, "--no-discount]" yields
    // "--no-discount", and a word at the very end runs to the end of the text.
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
      const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
      named.insert(help.substr(at, end - at));
    }
  }
  // Guards against a scan that finds almost nothing and so checks nothing.
  EXPECT_GT(named.size(), 10u);
  for (const std::string& option : named) {
    std::string roff;
    // roff writes a hyphen as "\-", so "--im" is searched for as "\-\-im".
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(roff), std::string::npos) << option;
  }
  for (const int status : {0, 1, 2, 3})
    EXPECT_NE(page.find(".TP\n\\fB" + std::to_string(status) + "\\fR\n"), std::string::npos);
  EXPECT_NE(page.find(std::string("\"VIZOD-U ") + kVersion + "\""), std::string::npos);
}

// The same fault gives the same status in every command.
TEST(CommandLineTest, OneFaultOneStatusInEveryCommand) {
  test::TempFolder folder;
  const std::string missing = folder.Path("missing.TXT");
  const std::string out = folder.path().string();
  // The same missing path is given to all five commands; the output targets are placed in the same
  // folder, so any file a command wrote would show up at the end.
  const std::vector<std::vector<std::string>> missingInput = {
      {"convert", "--im", "1", missing, folder.Path("RPS.TXT")},
      {"check", missing},
      {"report", "--im", "1", "--out", out, missing},
      {"generate", "--mf", missing, "--mfd", missing, "--from", "2026-11-01", "--to", "2026-11-30",
       "--out", out},
      {"archive", "--mf", missing, "--mfd", missing, "--out", out},
  };
  for (const auto& args : missingInput) {
    SCOPED_TRACE(args[0]);
    const test::ProgramRun run = RunCli(args);
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    // The message must name the missing path and must not contain the word "botão".
    EXPECT_EQ(run.err.find("botão"), std::string::npos) << run.err;
  }
  // No command may leave a file behind when its input is missing.
  EXPECT_TRUE(folder.FileNames().empty());
}

}  // namespace
}  // namespace vizod
