#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

test::ProgramRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), VIZOD_CLI);
  return test::RunProgram(args);
}

using Lines = std::vector<std::string>;

// A November batch of two RPS-C, a CPF buyer and an anonymous one.
// Fields side by side, as the layout lists them.
// clang-format off
Lines ValidBatch() {
  return {"1" "001" "00004567" "20261101" "20261130",
          "3" "RPS-C" "001  " "000000000001" "20261105" "T" "000000000001000" "000000000000000"
          "02692" "0500" "2" "1" "00011144477735" "C\xF3pia A4",
          "3" "RPS-C" "002  " "000000000001" "20261105" "T" "000000000001000" "000000000000000"
          "02684" "0500" "2" "3" "00000000000000" "Encaderna\xE7\xE3o",
          "9" "0000002" "000000000002000" "000000000000000"};
}
// clang-format on

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The codes of the findings that `vizod-cli check` printed, in order.
std::vector<int> PrintedCodes(const std::string& out) {
  std::vector<int> codes;
  for (std::size_t at = out.find(": Erro "); at != std::string::npos;
       at = out.find(": Erro ", at + 1)) {
    codes.push_back(std::stoi(out.substr(at + 7, 5)));
  }
  return codes;
}

// Overwrites in place (the line keeps its length); std::string::replace here makes GCC 12 warn of
// an overlap that cannot happen.
void Set(std::string& line, std::size_t position, const std::string& text) {
  ASSERT_LE(position - 1 + text.size(), line.size());
  std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

TEST(CheckCommandTest, AcceptsAValidBatch) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("RPS.TXT"), Joined(ValidBatch()));
  const test::ProgramRun outcome = RunCli({"check", folder.Path("RPS.TXT")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "A prefeitura aceitaria o arquivo: 0 erros, 0 alertas.\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(CheckCommandTest, RejectsNamingTheCode) {
  struct Case {
    const char* name;
    std::function<void(Lines&)> spoil;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"a repeated line",
       [](Lines& l) {
         l.insert(l.begin() + 2, l[2]);
         Set(l[4], 2, "0000003000000000003000");
       },
       {215}},
      {"an indicator outside 1 to 3", [](Lines& l) { Set(l[1], 73, "0"); }, {213}},
      {"a wrong trailer total", [](Lines& l) { Set(l[3], 9, "000000000002001"); }, {903}},
      {"a date outside the header's period", [](Lines& l) { Set(l[2], 24, "20261201"); }, {207}},
      {"a blank description", [](Lines& l) { l[1] = l[1].substr(0, 87) + "   "; }, {322}},
      {"deductions above the value",
       [](Lines& l) {
         Set(l[1], 48, "000000000001500");
         Set(l[3], 24, "000000000001500");
       },
       {304, 391}},
      {"no trailer", [](Lines& l) { l.pop_back(); }, {905}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    Lines lines = ValidBatch();
    c.spoil(lines);
    test::WriteFile(folder.Path("RPS.TXT"), Joined(lines));
    const test::ProgramRun outcome = RunCli({"check", folder.Path("RPS.TXT")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(PrintedCodes(outcome.out), c.codes) << outcome.out;
    EXPECT_NE(outcome.out.find("\nA prefeitura rejeitaria o arquivo: "), std::string::npos);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(CheckCommandTest, AlertsAloneExitWithZero) {
  test::TempFolder folder;
  Lines lines = ValidBatch();
  Set(lines[1], 74, "00011144477736");  // the CPF's check digits fail
  test::WriteFile(folder.Path("RPS.TXT"), Joined(lines));
  const test::ProgramRun outcome = RunCli({"check", folder.Path("RPS.TXT")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "Linha 2: Alerta 337: CPF do tomador com dígitos verificadores errados: o tomador não "
            "terá crédito (00011144477736)\n"
            "A prefeitura aceitaria o arquivo: 0 erros, 1 alerta.\n");
}

TEST(CheckCommandTest, UsageErrorsExitWithTwoAndUnreadableFilesWithThree) {
  test::TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"check"}, 2},
      {{"check", "--all"}, 2},
      {{"check", "--strict", "a.TXT"}, 2},
      {{"check", "--regime", "lucro", "a.TXT"}, 2},
      {{"check", "--function", "emission", "a.TXT"}, 2},
      {{"check", "a.TXT", "--function"}, 2},
      {{"check", folder.Path("missing.TXT"), folder.Path("other.TXT")}, 3},
      {{"check", folder.Path("missing.TXT")}, 3},
      {{"check", folder.path().string()}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const test::ProgramRun outcome = RunCli(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(outcome.err.empty());
  }
}

// Files named together are checked one by one, each line after its file's name, and each is
// compared with the ones before it, as the prefeitura would see them sent in that order, each for
// the function its name says.
TEST(CheckCommandTest, SeveralFilesAreAlsoComparedWithEachOther) {
  test::TempFolder folder;
  Lines changed = ValidBatch();
  changed.erase(changed.begin() + 1);  // only the second RPS, with another value
  Set(changed[1], 33, "000000000002000");
  Set(changed[2], 2, "0000001000000000002000");
  test::WriteFile(folder.Path("A.TXT"), Joined(ValidBatch()));
  test::WriteFile(folder.Path("B_REEMISSAO.TXT"), Joined(changed));
  const std::string a = folder.Path("A.TXT");
  const std::string b = folder.Path("B_REEMISSAO.TXT");
  const test::ProgramRun outcome = RunCli({"check", a, b});
  EXPECT_EQ(outcome.status, 0);  // an alert: the prefeitura re-issues the note
  EXPECT_EQ(outcome.out,
            a + ": A prefeitura aceitaria o arquivo: 0 erros, 0 alertas.\n" + b +
                ": Linha 2: Alerta 217: RPS reenviado com alterações: a prefeitura cancelará a "
                "NFS-e já emitida para ele e emitirá outra; para só cancelá-lo, mude apenas a "
                "situação para C (série \"002  \", número 000000000001: linha 3 de " +
                a + " e linha 2 de " + b + ")\n" + b +
                ": A prefeitura aceitaria o arquivo de reemissão: 0 erros, 1 alerta.\n");
  EXPECT_EQ(outcome.err, "");

  // Sent for emission, the changed RPS is refused; so is the same batch again.
  const test::ProgramRun emission = RunCli({"check", "--function", "emissao", a, b});
  EXPECT_EQ(emission.status, 1);
  EXPECT_EQ(PrintedCodes(emission.out), std::vector<int>{1604});
  EXPECT_EQ(PrintedCodes(RunCli({"check", a, a}).out), (std::vector<int>{224, 224}));

  Lines bad = ValidBatch();
  Set(bad[1], 73, "0");
  test::WriteFile(folder.Path("C.TXT"), Joined(bad));
  EXPECT_EQ(RunCli({"check", a, folder.Path("C.TXT")}).status, 1);
}

// The file's function (its name, else emission; or the option) and the provider's regime decide
// what a line may be.
TEST(CheckCommandTest, TheFunctionAndTheRegimeDecide) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string file;
    std::function<void(Lines&)> spoil;
    int status;
    std::vector<int> codes;
  };
  const auto cancel = [](Lines& l) { Set(l[2], 32, "C"); };
  const Case cases[] = {
      {"a C line in an emission", {}, "RPS.TXT", cancel, 1, {1600}},
      {"a C line in a cancellation", {}, "RPS_CANCELAMENTO.TXT", cancel, 1, {1602}},
      {"the option over the name",
       {"--function", "emissao"},
       "RPS_CANCELAMENTO.TXT",
       cancel,
       1,
       {1600}},
      {"a MEI in November 2026", {"--regime", "MEI"}, "RPS.TXT", [](Lines&) {}, 1, {359, 359}},
      {"a provider of another regime", {"--regime", "outro"}, "RPS.TXT", [](Lines&) {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    Lines lines = ValidBatch();
    c.spoil(lines);
    test::WriteFile(folder.Path(c.file), Joined(lines));
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(folder.Path(c.file));
    const test::ProgramRun outcome = RunCli(args);
    EXPECT_EQ(outcome.status, c.status) << outcome.out;
    EXPECT_EQ(PrintedCodes(outcome.out), c.codes) << outcome.out;
  }
}

// Of each kind of finding the first 20 are shown and the rest counted; --all shows them all.
TEST(CheckCommandTest, ShowsTwentyFindingsOfEachKindUnlessAskedForAll) {
  test::TempFolder folder;
  Lines lines = ValidBatch();
  lines.insert(lines.begin() + 2, 25, lines[1]);  // 25 repeats of the first RPS
  Set(lines.back(), 2, "0000027000000000027000");
  test::WriteFile(folder.Path("RPS.TXT"), Joined(lines));

  const test::ProgramRun shown = RunCli({"check", folder.Path("RPS.TXT")});
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(PrintedCodes(shown.out), std::vector<int>(20, 215));
  EXPECT_NE(shown.out.find("\nErro 215: 25 no total, 5 não mostrados (--all mostra todos)\nA "
                           "prefeitura rejeitaria o arquivo: 25 erros, 0 alertas.\n"),
            std::string::npos)
      << shown.out;

  const test::ProgramRun all = RunCli({"check", "--all", folder.Path("RPS.TXT")});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(PrintedCodes(all.out), std::vector<int>(25, 215));
}

}  // namespace
}  // namespace vizod
