#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vizod {

// How São Paulo's validation treats a finding: an error rejects the whole batch, an alert lets
// the user save it after reading. Lines of a kind this check does not cover are reported as not
// checked, so that a clean result never claims more than was looked at.
enum class RpsSeverity { kError, kAlert, kNotChecked };

// One thing the prefeitura would report. `line` counts the file's lines from 1; 0 is the file as a
// whole. `code` is the prefeitura's own code (0 for a line not checked). `text` says what to fix,
// in Portuguese (UTF-8).
struct RpsFinding {
  std::int64_t line = 0;
  RpsSeverity severity = RpsSeverity::kError;
  int code = 0;
  std::string text;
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

// Checks an RPS batch of layout 001 (header, RPS-C lines, trailer) against the rules that the
// prefeitura applies without its registers, one line at a time and in constant memory but for
// the set of RPS keys seen. Lines come without their CR LF. `today` is the day the batch would be
// sent: later dates are refused. `onFinding`, when given, sees every finding as it is made.
class RpsChecker {
 public:
  explicit RpsChecker(std::chrono::year_month_day today, RpsFindingHandler onFinding = {});
  ~RpsChecker();
  RpsChecker(const RpsChecker&) = delete;
  RpsChecker& operator=(const RpsChecker&) = delete;

  void TakeLine(std::string_view line);
  // Ends the check after the last line; the checker takes no more lines afterwards.
  RpsCheckReport Finish();

 private:
  class Rules;
  std::unique_ptr<Rules> rules_;
};

// Checks the RPS file at `path`; lines end with CR LF, as the prefeitura reads them. Throws
// FileError when the file cannot be opened or read.
RpsCheckReport CheckRpsFile(const std::string& path, std::chrono::year_month_day today,
                            RpsFindingHandler onFinding = {});

// The machine's local date.
std::chrono::year_month_day LocalToday();

// "Linha 12: Erro 215: ..." ("Arquivo: ..." for line 0).
std::string FormatFinding(const RpsFinding& finding);

// One line that says whether the prefeitura would accept the file, with the counts.
std::string FormatCheckSummary(const RpsCheckReport& report);

}  // namespace vizod
