// The COTEPE reader on any file: the conversion either writes the RPS file or ends with a
// UserError, which is its documented answer to bad input; anything else is a fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "convert/cotepe_to_rps.h"
#include "convert/errors.h"

namespace {

class QuietMessenger : public vizod::PlainMessenger {
 public:
  void ShowPlain(const std::string&) override {}
};

// One temporary folder for the run, removed when the fuzzer exits.
struct Workspace {
  Workspace() {
    char pattern[] = "/tmp/cotepe-fuzz-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Workspace() {
    std::error_code ignored;
    if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
};

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string cotepe = TheWorkspace().folder + "/TDM.TXT";
  const std::string rps = TheWorkspace().folder + "/RPS.TXT";
  {
    std::ofstream out(cotepe, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  QuietMessenger messenger;
  for (bool discountEnabled : {true, false}) {
    try {
      vizod::ConvertCotepeToRps(cotepe, rps, "12345678", discountEnabled, messenger);
    } catch (const vizod::UserError&) {
    }
  }
  return 0;
}
