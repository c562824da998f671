/*
 * Names and writes the report files of an account. ReportBaseName picks the serial and the period
 * for the name, and WriteAccountReport writes the HTML and then the CSV under that name.
 * WriteRunReport builds the account from a run's COTEPE file and batch files, writes both reports,
 * and returns them with the one-line verdict.
 */
#include "account/report_files.h"
#include "base/date_text.h"

#include <ctime>

#include "account/report_csv.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "base/whole_file.h"

namespace vizod {

// A given serial wins over the first printer's. With no printers and no serial given, the serial
// is empty and SerialFitsFileName decides whether that passes. The check runs before anything is
// written.
std::string ReportBaseName(const Account& a, const std::string& givenSerial) {
  const std::string fromFile = a.printers.empty() ? std::string() : a.printers.front().serial;
  const std::string& serial = givenSerial.empty() ? fromFile : givenSerial;
  if (!SerialFitsFileName(serial))
    throw UserError("O número de série da impressora não serve para nome de arquivo: " + serial);
  return "RELATORIO_" + serial + "_" + a.periodStart + "_" + a.periodEnd;
}

ReportFiles WriteAccountReport(const Account& account, const ReportHeader& header,
                               const std::string& folder, const std::string& serial) {
  const std::string base = PathInFolder(folder, ReportBaseName(account, serial));
  // The HTML is written first, so if writing the CSV throws, the HTML file already written stays
  // in the folder.
  ReportFiles files{base + ".html", base + ".csv"};
  WriteWholeFile(files.html, AccountHtml(account, header));
  WriteWholeFile(files.csv, AccountCsv(account));
  return files;
}

RunReport WriteRunReport(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                         const std::string& im, std::chrono::year_month_day today,
                         const std::string& checkVerdict, const std::string& folder,
                         const std::string& serial) {
  const Account account = BuildAccount(cotepePath, batchPaths, im, today);
  RunReport report;
  // The generation time is taken just before writing. The verdict is computed only after both
  // files are written, so a failed write throws before any verdict exists.
  report.files = WriteAccountReport(account, {checkVerdict, LocalTimeText()}, folder, serial);
  report.verdict = ReconciliationVerdict(account);
  return report;
}

std::string LocalTimeText() {
  return LocalTimeText(std::time(nullptr), "%d/%m/%Y %H:%M");
}

}  // namespace vizod
