// The COTEPE reader on any file: the conversion either writes the RPS file (and checks it) or
// ends with a UserError, which is its documented answer to bad input; anything else is a fault.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/errors.h"
#include "convert/cotepe_to_rps.h"
#include "tests/fuzz/fuzz_workspace.h"

namespace {

const std::string& Folder() {
  static const vizod::fuzz::Workspace workspace("cotepe-fuzz");
  return workspace.folder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string cotepe = Folder() + "/TDM.TXT";
  const std::string rps = Folder() + "/RPS.TXT";
  {
    std::ofstream out(cotepe, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // One conversion per input (each costs a large buffer); the setting comes from the input.
  const bool discountEnabled = size % 2 == 0;
  try {
    vizod::ConvertCotepeToRps(
        cotepe, rps, "12345678", discountEnabled,
        std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                    std::chrono::day{15}});
  } catch (const vizod::UserError&) {
  }
  return 0;
}
