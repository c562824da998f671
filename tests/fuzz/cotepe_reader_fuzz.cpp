// The conversion on any COTEPE file, read from memory: it either makes the RPS files (and checks
// them), none larger than the limit, or ends with a UserError, which is its documented answer to
// bad input; anything else is a fault.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "convert/cotepe_to_rps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The setting comes from the input. Files of a few hundred bytes exercise the split into parts.
  vizod::ConversionOptions options;
  options.discountEnabled = size % 2 == 0;
  options.today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                              std::chrono::day{15}};
  options.maxFileBytes = size % 3 == 0 ? 400 : vizod::kMaxRpsFileBytes;
  try {
    std::vector<std::string> files;
    const vizod::ConversionOutcome outcome =
        vizod::ConvertCotepeBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                  "RPS.TXT", "12345678", options, &files);
    if (files.size() != outcome.files.size()) std::abort();
    for (const std::string& file : files) {
      if (file.size() > options.maxFileBytes) std::abort();
    }
  } catch (const vizod::UserError&) {
  }
  return 0;
}
