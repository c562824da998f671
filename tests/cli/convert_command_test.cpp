#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

const std::string kData = VIZOD_TEST_DATA "/convert";

using Outcome = test::ProgramRun;

Outcome RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), VIZOD_CLI);
  return test::RunProgram(args);
}

TEST(ConvertCommandTest, ConvertsWithAndWithoutDiscount) {
  struct Case {
    std::vector<std::string> options;
    const char* expected;
  };
  const Case cases[] = {
      {{"--im", "4567"}, "discounts.rps"},
      {{"--no-discount", "--im", "4567"}, "discounts_off.rps"},
      {{"--im", "4567", "--no-discount"}, "discounts_off.rps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    test::TempFolder folder;
    const std::string rpsPath = folder.Path("RPS.TXT");
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(kData + "/discounts.txt");
    args.push_back(rpsPath);
    const Outcome outcome = RunCli(args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Gerado o arquivo " + rpsPath + "\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(test::ReadFile(rpsPath), test::ReadFile(kData + "/" + c.expected));
  }
}

// The file is written all the same, for the user to look at; the command fails.
TEST(ConvertCommandTest, FileThePrefeituraWouldRejectExitsWithOne) {
  test::TempFolder folder;
  // A coupon dated after the period the header states.
  std::string cotepe = test::ReadFile(kData + "/discounts.txt");
  const std::size_t e14 = cotepe.find("\nE14");
  ASSERT_NE(e14, std::string::npos);
  cotepe.replace(e14 + 59, 8, "20261205");
  test::WriteFile(folder.Path("TDM.TXT"), cotepe);
  const std::string rpsPath = folder.Path("RPS.TXT");
  const Outcome outcome = RunCli({"convert", "--im", "4567", folder.Path("TDM.TXT"), rpsPath});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.err.starts_with("Gerado o arquivo " + rpsPath +
                                      "\n\nA prefeitura rejeitaria o arquivo: "))
      << outcome.err;
  EXPECT_TRUE(
      outcome.err.ends_with("Para ver todas as ocorrências: vizod-cli check " + rpsPath + "\n"))
      << outcome.err;
  EXPECT_TRUE(test::FileExists(rpsPath));
}

TEST(ConvertCommandTest, UsageErrorsExitWithTwo) {
  const std::string in = kData + "/discounts.txt";
  const std::vector<std::vector<std::string>> cases = {
      {"convert"},
      {"convert", in, "RPS.TXT"},                           // no --im
      {"convert", in, "RPS.TXT", "--im"},                   // --im without its value
      {"convert", "--im", "4567", in},                      // one path
      {"convert", "--im", "4567", in, "RPS.TXT", "extra"},  // three paths
      {"convert", "--discount", "--im", "4567", in, "RPS.TXT"},
      {"unknown"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    test::TempFolder folder;
    const Outcome outcome = RunCli(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("uso:"), std::string::npos) << outcome.err;
    EXPECT_TRUE(folder.FileNames().empty());
  }
}

// What the user typed comes back in a usage error with its control characters shown, so that it
// can neither drive the terminal nor forge a line.
TEST(ConvertCommandTest, UsageErrorsShowControlCharactersEscaped) {
  const Outcome outcome = RunCli({"convert", "--\x1B[31mx\n\x07", "--im", "1", "a", "b"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err,
            "vizod-cli convert: opção desconhecida: --\\x1B[31mx\\x0A\\x07\n"
            "uso: vizod-cli convert [--no-discount] --im IM ARQUIVO_COTEPE ARQUIVO_RPS\n"
            "Tente \"vizod-cli convert --help\" para mais informações.\n");
}

// The IM goes into the header as digits: anything but digits and their separators, or more than 8
// digits once the zeros in front are taken out, is a usage error, before anything is written.
TEST(ConvertCommandTest, ImOtherThanDigitsAndSeparatorsIsAUsageError) {
  const std::string in = kData + "/discounts.txt";
  for (const std::string im :
       {"", "12\r\n9X", "123456789", "12.345.678-90", "0", "000.000-00", "-./", "4.567,8"}) {
    SCOPED_TRACE(im);
    test::TempFolder folder;
    const Outcome outcome = RunCli({"convert", "--im", im, in, folder.Path("RPS.TXT")});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("uso:"), std::string::npos) << outcome.err;
    EXPECT_TRUE(folder.FileNames().empty());
  }
  for (const std::string im : {"4.789.123-5", "04.789.123-5", "1/2", " 4567 "}) {
    SCOPED_TRACE(im);
    test::TempFolder folder;
    EXPECT_NE(RunCli({"convert", "--im", im, in, folder.Path("RPS.TXT")}).status, 2);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"RPS.TXT"});
  }
}

// An input that never ends or a device at the output is refused at once, leaving nothing.
TEST(ConvertCommandTest, RefusesFilesThatAreNotRegular) {
#if defined(_WIN32)
  GTEST_SKIP() << "the endless input and the device are POSIX files";
#endif
  test::TempFolder folder;
  const Outcome endless = RunCli({"convert", "--im", "1", "/dev/zero", folder.Path("RPS.TXT")});
  EXPECT_EQ(endless.status, 3);
  EXPECT_EQ(endless.err, "Não foi possível abrir o arquivo /dev/zero (não é um arquivo comum)\n");
  const Outcome device = RunCli({"convert", "--im", "1", kData + "/discounts.txt", "/dev/null"});
  EXPECT_EQ(device.status, 3);
  EXPECT_NE(device.err.find("/dev/null (não é um arquivo comum)"), std::string::npos) << device.err;
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST(ConvertCommandTest, ConversionErrorExitsWithThreeAndWritesNothing) {
  test::TempFolder folder;
  const std::string missing = folder.Path("TDM.TXT");
  const Outcome outcome = RunCli({"convert", "--im", "4567", missing, folder.Path("RPS.TXT")});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "Não foi possível abrir o arquivo " + missing + " (arquivo ou pasta inexistente)\n");
  EXPECT_TRUE(folder.FileNames().empty());
}

}  // namespace
}  // namespace vizod
