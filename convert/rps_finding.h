#pragma once

// What the RPS check reports: findings, their severity and the report of one file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vizod {

// How São Paulo's validation treats a finding: an error rejects the whole batch, an alert lets
// the user save it after reading. Lines of a kind this check does not cover are reported as not
// checked, so that a clean result never claims more than was looked at.
enum class RpsSeverity { kError, kAlert, kNotChecked };

// One thing the prefeitura would report. `line` counts the file's lines from 1; 0 is the file as a
// whole. `code` is the prefeitura's own code; a rule that the manual states without a code of its
// own has 0 there and the manual's item in `manualItem` (a line not checked has neither). `text`
// says what to fix, in Portuguese (UTF-8).
struct RpsFinding {
  RpsFinding() = default;
  RpsFinding(std::int64_t line, RpsSeverity severity, int code, std::string text,
             std::string_view manualItem = {})
      : line(line), severity(severity), code(code), text(std::move(text)), manualItem(manualItem) {}

  std::int64_t line = 0;
  RpsSeverity severity = RpsSeverity::kError;
  int code = 0;
  std::string text;
  std::string_view manualItem;
};

struct RpsCheckReport {
  static constexpr std::size_t kKeptFindings = 100;

  std::int64_t errors = 0;
  std::int64_t alerts = 0;
  std::int64_t notChecked = 0;
  // The first kKeptFindings findings in file order; the counts above cover all of them.
  std::vector<RpsFinding> findings;

  bool Accepted() const { return errors == 0; }
  bool Clean() const { return errors == 0 && alerts == 0 && notChecked == 0; }
};

using RpsFindingHandler = std::function<void(const RpsFinding&)>;

}  // namespace vizod
