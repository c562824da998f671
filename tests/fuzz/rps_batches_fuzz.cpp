// The RPS check on several batches sent one after the other: whatever they hold, each gives its
// findings, the keys they share included, and nothing faults. The input holds the batches one
// after the other, each ended by a byte 0x1C (the ASCII file separator) but the last; they are sent
// for emission, re-issue and cancellation in turn.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"

namespace {

void CheckBatch(std::string_view bytes, vizod::RpsCrossCheck& across, std::size_t index) {
  constexpr vizod::RpsFunction kFunctions[] = {vizod::RpsFunction::kEmission,
                                               vizod::RpsFunction::kReissue,
                                               vizod::RpsFunction::kCancellation};
  const vizod::RpsCheckOptions options(
      std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                  std::chrono::day{15}},
      kFunctions[index % 3]);
  vizod::RpsChecker checker(options, {}, across, "LOTE" + std::to_string(index) + ".TXT");
  std::size_t start = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string_view::npos;
       end = bytes.find("\r\n", start)) {
    checker.TakeLine(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < bytes.size()) {
    checker.TakeLine(bytes.substr(start), bytes.size() - start, false);
  }
  const vizod::RpsCheckReport report = checker.Finish();
  if (report.findings.size() > vizod::RpsCheckReport::kKeptFindings) __builtin_trap();
  for (const vizod::RpsFinding& finding : report.findings) {
    if (finding.text.empty()) __builtin_trap();
    // Only a batch sent before can hold the RPS these name.
    const int code = finding.code;
    const bool needsAnEarlierBatch =
        code == 217 || code == 223 || code == 224 || code == 1604 || code == 1609 || code == 1620;
    if (needsAnEarlierBatch && index == 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vizod::RpsCrossCheck across;
  std::size_t start = 0;
  for (std::size_t index = 0;; ++index) {
    const std::size_t end = bytes.find('\x1C', start);
    CheckBatch(bytes.substr(start, end == std::string_view::npos ? end : end - start), across,
               index);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
