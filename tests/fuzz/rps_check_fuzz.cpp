// The RPS check on any batch: whatever the lines hold, it gives findings and never faults.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/rps_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vizod::RpsChecker checker(std::chrono::year_month_day{
      std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{15}});
  std::size_t start = 0;
  // The loop moves start past each CR LF. For "A\r\nB", end is 1 and "A" is taken, start becomes
  // 3, the next search fails, and "B" is left for the tail call.
  for (std::size_t end = bytes.find("\r\n"); end != std::string_view::npos;
       end = bytes.find("\r\n", start)) {
    checker.TakeLine(bytes.substr(start, end - start));
    start = end + 2;
  }
  // Text after the last CR LF is passed with its length and a false flag, unlike the lines that CR
  // LF ended.
  if (start < bytes.size()) checker.TakeLine(bytes.substr(start), bytes.size() - start, false);
  const vizod::RpsCheckReport report = checker.Finish();
  for (const vizod::RpsFinding& finding : report.findings) {
    // Every finding must carry text, and an empty one traps, which the fuzzer reports as a crash.
    if (finding.text.empty()) __builtin_trap();
  }
  return 0;
}
