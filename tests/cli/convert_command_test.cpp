#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/convert/test_files.h"
#include "tests/platform/child_process.h"

namespace vizod {
namespace {

const std::string kData = VIZOD_CONVERT_DATA;

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// What a program printed, with Windows' CR LF line ends as LF.
std::string PrintedText(const std::string& path) {
  std::string text = test::ReadFile(path);
  std::erase(text, '\r');
  return text;
}

Outcome RunCli(const test::TempFolder& folder, const std::vector<std::string>& args) {
  const int status =
      test::RunProgram(VIZOD_CLI_PATH, args, folder.Path("stdout"), folder.Path("stderr"));
  Outcome outcome{status, PrintedText(folder.Path("stdout")), PrintedText(folder.Path("stderr"))};
  std::remove(folder.Path("stdout").c_str());
  std::remove(folder.Path("stderr").c_str());
  return outcome;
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
    const Outcome outcome = RunCli(folder, args);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Gerado o arquivo " + rpsPath + "\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(test::ReadFile(rpsPath), test::ReadFile(kData + "/" + c.expected));
  }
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
    const Outcome outcome = RunCli(folder, args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("usage"), std::string::npos) << outcome.err;
    EXPECT_TRUE(folder.FileNames().empty());
  }
}

TEST(ConvertCommandTest, ConversionErrorExitsWithOneAndWritesNothing) {
  test::TempFolder folder;
  const std::string missing = folder.Path("TDM.TXT");
  const Outcome outcome =
      RunCli(folder, {"convert", "--im", "4567", missing, folder.Path("RPS.TXT")});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "Não foi possível abrir o arquivo " + missing + " (No such file or directory)\n");
  EXPECT_TRUE(folder.FileNames().empty());
}

}  // namespace
}  // namespace vizod
