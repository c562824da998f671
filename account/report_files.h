#pragma once

#include <string>

#include "account/account_figures.h"
#include "account/report_html.h"

namespace vizod {

struct ReportFiles {
  std::string html;
  std::string csv;
};

// "RELATORIO_<serial>_<AAAAMMDD>_<AAAAMMDD>", the period being the batch header's; the serial
// the COTEPE file's (E01) unless given.
std::string ReportBaseName(const Account& account, const std::string& serial = "");

// Writes the HTML and CSV of the account into `folder` (native path), each whole or not at all.
// Throws FileError, or UserError for a serial that cannot stand in a file name.
ReportFiles WriteAccountReport(const Account& account, const ReportHeader& header,
                               const std::string& folder, const std::string& serial = "");

// A run's report: the account of the COTEPE file and the batch files just written, put in the
// batch's folder under the serial the batch is named by, and the reconciliation verdict in one
// line.
struct RunReport {
  ReportFiles files;
  std::string verdict;
};
RunReport WriteRunReport(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                         const std::string& im, std::chrono::year_month_day today,
                         const std::string& checkVerdict, const std::string& folder,
                         const std::string& serial);

// The local time now as "dd/mm/aaaa hh:mm".
std::string LocalTimeText();

}  // namespace vizod
