#pragma once

#include <string>

#include "account/account_figures.h"

namespace vizod {

// What the report's header says beyond the account itself (UTF-8).
struct ReportHeader {
  std::string checkVerdict;  // what the check of the batch said
  std::string generatedAt;   // "15/12/2026 19:40"
};

// The account as one self-contained HTML page in Portuguese, UTF-8: styles inline, charts as
// inline SVG, readable on a phone, printed on A4 with each section on a page of its own.
std::string AccountHtml(const Account& account, const ReportHeader& header);

}  // namespace vizod
