#pragma once

// What the RPS check reports: findings, their severity and the report of one file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/provider_regime.h"

namespace vizod {

// How São Paulo's validation treats a finding: an error rejects the whole batch, an alert lets
// the user save it after reading. Lines of a kind this check does not cover are reported as not
// checked, so that a clean result never claims more than was looked at.
enum class RpsSeverity { kError, kAlert, kNotChecked };

// One thing the prefeitura would report. `line` counts the file's lines from 1; 0 is the file as a
// whole. `code` is the prefeitura's own code; a rule stated without a code of its own has 0 there
// and where it is stated in `statedIn` ("item 2.1 do manual", or the rule of law; a line not
// checked has neither). `text` says what to fix, in Portuguese (UTF-8).
struct RpsFinding {
  RpsFinding() = default;
  RpsFinding(std::int64_t line, RpsSeverity severity, int code, std::string text,
             std::string_view statedIn = {})
      : line(line), severity(severity), code(code), text(std::move(text)), statedIn(statedIn) {}

  std::int64_t line = 0;
  RpsSeverity severity = RpsSeverity::kError;
  int code = 0;
  std::string text;
  std::string_view statedIn;  // static text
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

// What a batch is sent for: São Paulo's upload has one function for each, and what a line may be
// depends on it (manual 2.8). A writer that does not say checks no rule of the functions.
enum class RpsFunction { kUnstated, kEmission, kReissue, kCancellation };

struct RpsCheckOptions {
  explicit RpsCheckOptions(std::chrono::year_month_day today,
                           RpsFunction function = RpsFunction::kUnstated,
                           std::optional<ProviderRegime> regime = std::nullopt)
      : today(today), function(function), regime(regime) {}

  std::chrono::year_month_day today;  // the day the batch would be sent: later dates are refused
  RpsFunction function = RpsFunction::kUnstated;
  // The provider's regime, when known: a regime the city's system no longer takes from a date
  // has its lines from that date refused.
  std::optional<ProviderRegime> regime;
};

}  // namespace vizod
