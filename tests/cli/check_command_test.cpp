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
    codes.push_back(std::stoi(out.substr(at + 7, 3)));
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
// compared with the ones before it, as the prefeitura would see them sent in that order.
TEST(CheckCommandTest, SeveralFilesAreAlsoComparedWithEachOther) {
  test::TempFolder folder;
  Lines changed = ValidBatch();
  Set(changed[2], 33, "000000000002000");  // the second RPS, other value
  Set(changed[3], 9, "000000000003000");
  test::WriteFile(folder.Path("A.TXT"), Joined(ValidBatch()));
  test::WriteFile(folder.Path("B.TXT"), Joined(changed));
  const std::string a = folder.Path("A.TXT");
  const std::string b = folder.Path("B.TXT");
  const test::ProgramRun outcome = RunCli({"check", a, b});
  EXPECT_EQ(outcome.status, 0);  // alerts: the prefeitura takes the file, and cancels notes
  EXPECT_EQ(outcome.out,
            a + ": A prefeitura aceitaria o arquivo: 0 erros, 0 alertas.\n" + b +
                ": Linha 2: Alerta 224: RPS já enviado em outro arquivo, sem alterações: a "
                "prefeitura não o processa de novo; retire-o de um dos arquivos (série \"001  \", "
                "número 000000000001: linha 2 de " +
                a + " e linha 2 de " + b + ")\n" + b +
                ": Linha 3: Alerta 217: RPS reenviado com alterações: a prefeitura cancelaria a "
                "NFS-e já emitida para ele e emitiria outra; cada RPS precisa de série e número "
                "próprios (série \"002  \", número 000000000001: linha 3 de " +
                a + " e linha 3 de " + b + ")\n" + b +
                ": A prefeitura aceitaria o arquivo: 0 erros, 2 alertas.\n");
  EXPECT_EQ(outcome.err, "");

  Lines bad = ValidBatch();
  Set(bad[1], 73, "0");
  test::WriteFile(folder.Path("C.TXT"), Joined(bad));
  EXPECT_EQ(RunCli({"check", a, folder.Path("C.TXT")}).status, 1);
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
