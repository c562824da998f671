// The report as a user gets it: written by a run of vizod-cli beside the batch, opened in a real
// browser (headless Chromium) and printed to PDF, whose text must hold the figures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/report_text.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/dump_format.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod {
namespace {

using test::FileExists;
using test::ReadFile;
using test::RunProgram;
using test::TempFolder;

const std::string kSamples = std::string(VIZOD_SAMPLES) + "/printer/";
const std::string kReportName = "RELATORIO_KV0820190004711_20261101_20261130";

test::ProgramRun GenerateSampleMonth(const TempFolder& out, const std::vector<std::string>& more) {
  std::vector<std::string> words = {
      VIZOD_CLI, "generate",   "--mf", kSamples + "SAMPLE.MF", "--mfd", kSamples + "SAMPLE.MFD",
      "--from",  "2026-11-01", "--to", "2026-11-30",           "--out", out.path().string()};
  words.insert(words.end(), more.begin(), more.end());
  // A register of the run's own, beside the output.
  words.insert(words.end(), {"--register", out.path().string() + "-registro"});
  const test::ProgramRun run = RunProgram(words);
  std::error_code ignored;
  std::filesystem::remove_all(out.path().string() + "-registro", ignored);
  return run;
}

// The text of the HTML page as Chromium prints it on A4.
std::string PrintedText(const std::string& htmlPath, const TempFolder& scratch) {
  const std::string chromium = VIZOD_CHROMIUM, pdftotext = VIZOD_PDFTOTEXT;
  if (chromium.find("NOTFOUND") != std::string::npos ||
      pdftotext.find("NOTFOUND") != std::string::npos) {
    ADD_FAILURE() << "chromium and pdftotext are needed (scripts/deps.sh installs them)";
    return {};
  }
  std::filesystem::create_directory(scratch.Path("profile"));
  const std::string pdf = scratch.Path("report.pdf");
  const test::ProgramRun print =
      RunProgram({chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--user-data-dir=" + scratch.Path("profile"), "--no-pdf-header-footer",
                  "--print-to-pdf=" + pdf, "file://" + htmlPath});
  EXPECT_TRUE(FileExists(pdf)) << print.err;
  const std::string text = scratch.Path("report.txt");
  const test::ProgramRun read = RunProgram({pdftotext, "-layout", pdf, text});
  EXPECT_EQ(read.status, 0) << read.err;
  return FileExists(text) ? ReadFile(text) : std::string();
}

TEST(ReportInBrowser, TheSampleMonthPrintsItsTotalsAndEveryDay) {
  const TempFolder out;
  const test::ProgramRun run = GenerateSampleMonth(out, {});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Conferido com as reduções Z: sem diferença"), std::string::npos)
      << run.out;
  const std::string html = out.Path(kReportName + ".html");
  ASSERT_TRUE(FileExists(html));
  ASSERT_TRUE(FileExists(out.Path(kReportName + ".csv")));
  EXPECT_NE(run.out.find("Relatório: " + html), std::string::npos) << run.out;

  // The batch's trailer total, as the report must show it.
  const std::string rps = ReadFile(out.Path("RPS_KV0820190004711_20261101_20261130.TXT"));
  const std::size_t trailer = rps.rfind("\r\n9", rps.size() - 3) + 2;
  const std::string total = ReaisText(std::stoll(rps.substr(trailer + 8, 15)));

  const TempFolder scratch;
  const std::string text = PrintedText(html, scratch);
  EXPECT_NE(text.find("sem diferença"), std::string::npos);
  EXPECT_NE(text.find(total), std::string::npos) << total;
  // Every day of the CSV's day table, as printed.
  const std::string csv = ReadFile(out.Path(kReportName + ".csv"));
  int days = 0;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
    const std::string day = csv.substr(at + 2, 10);
    if (day.size() == 10 && day[2] == '/' && day[5] == '/') {
      ++days;
      EXPECT_NE(text.find(day), std::string::npos) << day;
    }
  }
  EXPECT_EQ(days, 23);
}

TEST(ReportInBrowser, NoReportLeavesItOut) {
  const TempFolder out;
  const test::ProgramRun run = GenerateSampleMonth(out, {"--no-report"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(out.FileNames(), std::vector<std::string>{"RPS_KV0820190004711_20261101_20261130.TXT"});
  EXPECT_EQ(run.out.find("reduções Z"), std::string::npos);
}

// vizod-cli report: the report of a COTEPE file, with no batch left behind.
TEST(ReportCommand, WritesTheReportOfACotepeFile) {
  const TempFolder in, out;
  const kvmfd::Dump mf = kvmfd::ReadDumpFile(kSamples + "SAMPLE.MF");
  const kvmfd::Dump mfd = kvmfd::ReadDumpFile(kSamples + "SAMPLE.MFD");
  const std::string cotepe = in.Path("TDM.TXT");
  test::WriteFile(cotepe, kvmfd::BuildCotepeText(*mf.mf, *mfd.mfd, {20261101, 20261130}));
  const test::ProgramRun run = RunProgram(
      {VIZOD_CLI, "report", cotepe, "--im", "4.789.123-5", "--out", out.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Conferido com as reduções Z: sem diferença"), std::string::npos);
  EXPECT_EQ(out.FileNames(),
            (std::vector<std::string>{kReportName + ".csv", kReportName + ".html"}));
  EXPECT_EQ(RunProgram({VIZOD_CLI, "report", cotepe, "--out", out.path().string()}).status, 2);
}

}  // namespace
}  // namespace vizod
