#pragma once

#include <string>

#include "account/account_figures.h"

namespace vizod {

// The per-day and per-code tables for a spreadsheet: UTF-8 with a byte order mark, ";" between
// fields, decimal comma, a header row before each table and an empty line between them.
std::string AccountCsv(const Account& account);

}  // namespace vizod
