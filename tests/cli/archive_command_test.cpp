/*
 * Runs the archive command of vizod-cli as a separate program on the sample printer files and
 * checks its exit status, its output and the folder it writes. One test builds an archive,
 * verifies it, refuses a second archive and catches one changed byte in each file; the other
 * checks that refused input leaves the output folder empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

namespace fs = std::filesystem;

const std::string kPrinter = VIZOD_SAMPLES "/printer";

test::ProgramRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), VIZOD_CLI);
  return test::RunProgram(args);
}

// Expects exactly one entry, the archive just made; on an empty folder it returns "" so that later
// reads fail as assertions instead of indexing an empty list.
std::string OnlyArchive(const fs::path& folder) {
  const std::vector<std::string> names = test::FileNamesIn(folder);
  EXPECT_EQ(names.size(), 1u);
  return names.empty() ? "" : (folder / names.front()).string();
}

// Toggles the lowest bit of the first byte, so the file keeps its length but its content differs:
// 'A' (0x41) becomes '@' (0x40).
void FlipByte(const fs::path& file) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekg(0);
  const char first = static_cast<char>(stream.get());
  stream.seekp(0);
  stream.put(static_cast<char>(first ^ 1));
}

TEST(ArchiveCommandTest, ArchivesTheSamplePrinterThatThenProvesEveryFile) {
  test::TempFolder out;
  const auto written = RunCli({"archive", "--mf", kPrinter + "/SAMPLE.MF", "--mfd",
                               kPrinter + "/SAMPLE.MFD", "--out", out.path().string()});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string archive = OnlyArchive(out.path());
  EXPECT_EQ(test::ReadFile(archive + "/KV0820190004711.MFD"),
            test::ReadFile(kPrinter + "/SAMPLE.MFD"));

  const auto verified = RunCli({"archive", "--verify", archive});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.out.find("O arquivo está íntegro."), std::string::npos);

  // A second archive of the same day is refused and leaves the first as it was.
  const std::string manifest = test::ReadFile(archive + "/MANIFESTO.TXT");
  const auto again = RunCli({"archive", "--mf", kPrinter + "/SAMPLE.MF", "--mfd",
                             kPrinter + "/SAMPLE.MFD", "--out", out.path().string()});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find("Já existe"), std::string::npos);
  EXPECT_EQ(test::FileNamesIn(out.path()).size(), 1u);
  EXPECT_EQ(test::ReadFile(archive + "/MANIFESTO.TXT"), manifest);

  // One byte changed in any file: --verify names that file and fails.
  for (const std::string& name : test::FileNamesIn(archive)) {
    SCOPED_TRACE(name);
    test::TempFolder copy;
    // Each round works on a fresh copy, so only one file differs at a time and the archive stays
    // intact for the next name.
    fs::copy(archive, copy.path() / "a", fs::copy_options::recursive);
    FlipByte(copy.path() / "a" / name);
    const auto changed = RunCli({"archive", "--verify", (copy.path() / "a").string()});
    EXPECT_EQ(changed.status, 1);
    // The name may appear on either stream, so both are searched.
    EXPECT_NE((changed.out + changed.err).find(name), std::string::npos);
  }
}

TEST(ArchiveCommandTest, LeavesNothingWhenTheDumpsAreRefused) {
  test::TempFolder out;
  // SAMPLE.MFD is passed as --mf as well, so the command refuses the input with status 3 and the
  // output folder must stay empty.
  const auto run = RunCli({"archive", "--mf", kPrinter + "/SAMPLE.MFD", "--mfd",
                           kPrinter + "/SAMPLE.MFD", "--out", out.path().string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(test::FileNamesIn(out.path()).empty());
}

}  // namespace
}  // namespace vizod
