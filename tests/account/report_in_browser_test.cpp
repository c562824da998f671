// The report as a user gets it: written by a run of vizod-cli beside the batch, opened in a real
// browser (headless Chromium) and printed to PDF, whose text must hold the figures.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "account/report_text.h"
#include "base/text.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/scenario.h"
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

bool Found(const std::string& program) {
  if (program.find("NOTFOUND") == std::string::npos) return true;
  ADD_FAILURE() << "chromium, pdftotext and soffice are needed (scripts/deps.sh installs them)";
  return false;
}

test::ProgramRun RunChromium(const TempFolder& scratch, const std::vector<std::string>& more) {
  std::filesystem::create_directories(scratch.Path("profile"));
  std::vector<std::string> words = {VIZOD_CHROMIUM,
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + scratch.Path("profile")};
  words.insert(words.end(), more.begin(), more.end());
  return RunProgram(words);
}

// The text of the HTML page as Chromium prints it on A4.
std::string PrintedText(const std::string& htmlPath, const TempFolder& scratch) {
  if (!Found(VIZOD_CHROMIUM) || !Found(VIZOD_PDFTOTEXT)) return {};
  const std::string pdf = scratch.Path("report.pdf");
  const test::ProgramRun print = RunChromium(
      scratch, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + htmlPath});
  EXPECT_TRUE(FileExists(pdf)) << print.err;
  const std::string text = scratch.Path("report.txt");
  const test::ProgramRun read = RunProgram({VIZOD_PDFTOTEXT, "-layout", pdf, text});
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
  // Every printed page names the shop, the period and itself; the day table's headings repeat
  // on each page it runs over.
  int pages = 0, heads = 0, headings = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    pages += line.find("Página ") != std::string::npos;
    heads += line.find("Período 01/11/2026 a 30/11/2026") != std::string::npos;
    headings += line.rfind("Data ", 0) == 0 && line.find("CRZ") != std::string::npos;
  }
  EXPECT_GE(pages, 2);
  EXPECT_EQ(heads, pages);
  EXPECT_GE(headings, 2);
  EXPECT_NE(text.find("45.997.418/0001-53"), std::string::npos);
}

// At a phone's 390 px the page needs no sideways scroll and every difference is in view. The
// page is measured inside a frame of that width, as Chromium's own window is never so narrow.
TEST(ReportInBrowser, FitsAPhoneWithTheDifferencesInView) {
  if (!Found(VIZOD_CHROMIUM)) return;
  const TempFolder out;
  ASSERT_EQ(GenerateSampleMonth(out, {}).status, 0);
  const std::string frame = out.Path("frame.html");
  test::WriteFile(
      frame,
      "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" + kReportName +
          ".html\" style=\"width:390px;height:844px;border:0\"></iframe><script>"
          "document.getElementById('f').addEventListener('load',()=>{"
          "const d=document.getElementById('f').contentDocument;let n=0,seen=0;"
          "d.querySelectorAll('td[data-label=\"Diferença\"]').forEach(e=>{n++;"
          "const r=e.getBoundingClientRect();if(r.width>0&&r.right<=d.documentElement.clientWidth)"
          "seen++;});document.body.setAttribute('data-measure',"
          "d.documentElement.scrollWidth+' '+d.documentElement.clientWidth+' '+n+' '+seen);});"
          "</script></body></html>");
  const TempFolder scratch;
  const test::ProgramRun run = RunChromium(
      scratch,
      {"--allow-file-access-from-files", "--window-size=800,900", "--dump-dom", "file://" + frame});
  const std::size_t at = run.out.find("data-measure=\"");
  ASSERT_NE(at, std::string::npos) << run.out << run.err;
  int scrollWidth = 0, clientWidth = 0, cells = 0, seen = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at + 14, "%d %d %d %d", &scrollWidth, &clientWidth,
                        &cells, &seen),
            4);
  EXPECT_LE(scrollWidth, clientWidth);
  EXPECT_GT(clientWidth, 360);
  EXPECT_EQ(cells, 24);  // the 23 Z reductions and the total
  EXPECT_EQ(seen, cells);
}

// The CSV as LibreOffice Calc opens it with Brazilian settings: codes and counters are text with
// their leading zeros, amounts are numbers, nothing is a formula.
TEST(ReportInSpreadsheet, KeepsCodesAsTextAndAmountsAsNumbers) {
  if (!Found(VIZOD_SOFFICE)) return;
  const TempFolder out, scratch;
  ASSERT_EQ(GenerateSampleMonth(out, {}).status, 0);
  const test::ProgramRun run =
      RunProgram({VIZOD_SOFFICE, "-env:UserInstallation=file://" + scratch.Path("lo"), "--headless",
                  "--infilter=CSV:59,34,76,1,,1046", "--convert-to", "fods", "--outdir",
                  scratch.path().string(), out.Path(kReportName + ".csv")});
  const std::string sheet = scratch.Path(kReportName + ".fods");
  ASSERT_TRUE(FileExists(sheet)) << run.out << run.err;
  const std::string xml = ReadFile(sheet);
  // A cell's type and its text, for the first cell whose text is `text`.
  const auto cellType = [&](const std::string& text) -> std::string {
    const std::size_t at = xml.find("<text:p>" + text + "</text:p>");
    if (at == std::string::npos) return "absent";
    const std::size_t cell = xml.rfind("<table:table-cell", at);
    const std::string open = xml.substr(cell, xml.find('>', cell) - cell);
    const std::size_t type = open.find("office:value-type=\"");
    return open.substr(type + 19, open.find('"', type + 19) - type - 19);
  };
  EXPECT_EQ(cellType("\xE2\x81\xA0"
                     "02680"),
            "string");
  EXPECT_EQ(cellType("\xE2\x81\xA0"
                     "048295"),
            "string");                      // the first Z's COO
  EXPECT_EQ(cellType("2267.24"), "float");  // the 3rd's services, read as a number
  EXPECT_EQ(xml.find("table:formula"), std::string::npos);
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

  // With a second printer of the shop: one account of both, each with its subtotal.
  const kvmfd::Scenario second = kvmfd::ParseScenario(Utf8ToWindows1252(
      "printer | serial=KV0900000000000010 | mfd=MFD10 | brand=KAVRO | model=KV-TH820 | "
      "sequence=2\n"
      "user | 1 | cnpj=45997418000153 | im=4.789.123-5 | name=Papelaria\n"
      "current-user | 1\n"
      "coupon | 2026-11-03 11:00:00\n"
      "item | 02692 | Cópia | 20 | UN | 0,25 | 01S0500\n"
      "end\n"
      "z | 2026-11-03 | 2026-11-03 20:00:00\n"));
  const std::string cotepe2 = in.Path("TDM2.TXT");
  test::WriteFile(cotepe2, kvmfd::BuildCotepeText(second.mf, second.mfd, {20261101, 20261130}));
  const TempFolder both;
  const test::ProgramRun two = RunProgram(
      {VIZOD_CLI, "report", "--im", "4.789.123-5", "--out", both.path().string(), cotepe, cotepe2});
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_NE(two.out.find("Conferido com as reduções Z: sem diferença"), std::string::npos);
  const std::string csv = ReadFile(both.Path(kReportName + ".csv"));
  EXPECT_NE(csv.find("Subtotal;KV0820190004711;"), std::string::npos);
  EXPECT_NE(csv.find("Subtotal;KV0900000000000010;"), std::string::npos);

  // A batch named among the files is accounted as it stands, in place of one made for the report.
  const std::string rps = in.Path("RPS.TXT");
  ASSERT_EQ(RunProgram({VIZOD_CLI, "convert", "--im", "4.789.123-5", cotepe, rps}).status, 0);
  const TempFolder named;
  const test::ProgramRun withBatch = RunProgram(
      {VIZOD_CLI, "report", "--im", "4.789.123-5", "--out", named.path().string(), cotepe, rps});
  ASSERT_EQ(withBatch.status, 0) << withBatch.err;
  EXPECT_NE(withBatch.out.find("Conferido com as reduções Z: sem diferença"), std::string::npos);
  EXPECT_NE(ReadFile(named.Path(kReportName + ".html")).find("RPS.TXT"), std::string::npos);
}

}  // namespace
}  // namespace vizod
