#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

const std::string kCotepe = VIZOD_TEST_DATA "/convert/discounts.txt";

test::ProgramRun RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), VIZOD_CLI);
  return test::RunProgram(args);
}

// The report of a COTEPE file goes into the folder; the batch made for it does not.
TEST(ReportCommandTest, WritesOnlyTheReport) {
  test::TempFolder out;
  const test::ProgramRun run =
      RunCli({"report", "--im", "4.567", "--out", out.path().string(), kCotepe});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> names = out.FileNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with("RELATORIO_") && names[0].ends_with(".csv")) << names[0];
  EXPECT_TRUE(names[1].starts_with("RELATORIO_") && names[1].ends_with(".html")) << names[1];
  EXPECT_TRUE(run.out.starts_with("Gerado o relatório " + out.Path(names[1]) + "\n")) << run.out;
}

// The IM follows the one rule of every command, before anything is written.
TEST(ReportCommandTest, TakesTheImAsConvertDoes) {
  for (const std::string im : {"123456789", "0", "4.567,8"}) {
    SCOPED_TRACE(im);
    test::TempFolder out;
    const test::ProgramRun run =
        RunCli({"report", "--im", im, "--out", out.path().string(), kCotepe});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("vizod-cli report: --im: ")) << run.err;
    EXPECT_TRUE(out.FileNames().empty());
  }
}

}  // namespace
}  // namespace vizod
