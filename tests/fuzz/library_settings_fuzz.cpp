// The device library's settings on any file: the input up to its first zero byte is KVMFD.INI,
// the rest is the key file it may name as "key.pem". Reading the trusted keys must end, bounded,
// with some list of keys; a crash, a hang or unbounded memory is a fault.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/ini_file.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/library_settings.h"
#include "tests/fuzz/fuzz_workspace.h"

namespace {

const std::string& Folder() {
  static const vizod::fuzz::Workspace workspace("settings-fuzz");
  return workspace.folder();
}

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string& folder = Folder();
  Put(folder + "/" + kvmfd::kSettingsFileName, input.substr(0, split));
  Put(folder + "/key.pem", split == std::string_view::npos ? "" : input.substr(split + 1));
  (void)vizod::ReadIniSection(folder + "/" + kvmfd::kSettingsFileName, "Assinatura");
  try {
    (void)kvmfd::TrustedPublicKeys(folder);
  } catch (const kvmfd::DeviceFailure&) {
    // Settings with no usable key, too many keys or too large: the refusal is the answer.
  }
  return 0;
}
