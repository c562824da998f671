/*
 * Runs the built vizod-cli generate command as a child process, one fresh scratch folder per run,
 * and checks its exit status and what it printed. Each malformed command line must give 2 with
 * something on standard error. A run that ends on a message must give 1, and the sample dumps must
 * give 0 with exactly one RPS_ file. Standard output and error go to files in the scratch folder
 * and are read back as text with CR removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/child_process.h"
#include "tests/platform/unique_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, since the failed stream gives an empty
// range.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a program printed, with Windows' CR LF line ends as LF.
std::string PrintedText(const fs::path& path) {
  std::string text = ReadFile(path);
  std::erase(text, '\r');
  return text;
}

// Runs vizod-cli generate in a fresh folder and keeps what it printed.
struct CliRun {
  fs::path folder;
  int status = -1;
  std::string out, err;

  CliRun() : folder(vizod::test::MakeUniqueFolder("vizod-cli-")) {}
  ~CliRun() { fs::remove_all(folder); }

  void Generate(const std::vector<std::string>& args) {
    std::vector<std::string> arguments{"generate"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    status = vizod::test::RunProgram(VIZOD_CLI, arguments, (folder / "stdout").string(),
                                     (folder / "stderr").string());
    out = PrintedText(folder / "stdout");
    err = PrintedText(folder / "stderr");
    // Removing the captured output leaves the folder holding only what the program wrote, which
    // the sample test counts.
    fs::remove(folder / "stdout");
    fs::remove(folder / "stderr");
  }
};

TEST(GenerateCommand, UsageErrorsExitWithTwo) {
  // Each row breaks one rule: no arguments, no --out, --mf without --mfd, --automatic together
  // with --mf, an impossible date, a month written with one digit, an empty --out, --out with no
  // value, an unknown switch, and --from given twice.
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"--mf", "a", "--mfd", "b", "--from", "2026-11-01", "--to", "2026-11-30"},
      {"--mf", "a", "--from", "2026-11-01", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--mf", "a", "--from", "2026-11-01", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--from", "2026-02-30", "--to", "2026-11-30", "--out", "."},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-1-30", "--out", "."},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out", ""},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out"},
      {"--automatic", "--from", "2026-11-01", "--to", "2026-11-30", "--out", ".", "--extra"},
      {"--automatic", "--from", "2026-11-01", "--from", "2026-11-02", "--to", "2026-11-30", "--out",
       "."},
  };
  for (const auto& args : rows) {
    CliRun run;
    run.Generate(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(run.err.empty());
  }
}

// A run that ends on a message, not with the RPS file, fails; the message goes to standard error.
TEST(GenerateCommand, RunThatWritesNothingExitsWithOne) {
  CliRun run;
  // The period is reversed and both dumps are missing; the expected message shows the period is
  // rejected before the dumps matter.
  run.Generate({"--mf", (run.folder / "missing.MF").string(), "--mfd",
                (run.folder / "missing.MFD").string(), "--from", "2026-11-02", "--to", "2026-11-01",
                "--out", run.folder.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Período inválido!\n");
  EXPECT_EQ(run.out, "");
}

TEST(GenerateCommand, SampleDumpsGiveTheRpsFileAndNoCotepeFile) {
  CliRun run;
  run.Generate({"--mf", VIZOD_SAMPLES "/printer/SAMPLE.MF", "--mfd",
                VIZOD_SAMPLES "/printer/SAMPLE.MFD", "--from", "2026-11-01", "--to", "2026-11-30",
                "--out", run.folder.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // One entry only: the RPS file, with neither a COTEPE file nor anything else beside it.
  const std::vector<fs::path> written{fs::directory_iterator(run.folder), fs::directory_iterator()};
  ASSERT_EQ(written.size(), 1u);
  const fs::path rps = written.front();
  EXPECT_TRUE(rps.filename().string().starts_with("RPS_")) << rps;
  EXPECT_EQ(run.out, "Gerado o arquivo " + rps.string() + "\n");
  EXPECT_FALSE(ReadFile(rps).empty());
}

}  // namespace
