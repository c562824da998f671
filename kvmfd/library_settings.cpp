#include "kvmfd/library_settings.h"

#include <filesystem>

#include "base/folders.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "base/whole_file.h"

namespace kvmfd {

std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder) {
  std::vector<PublicKey> keys{DemonstrationPublicKey()};
  if (settingsFolder.empty()) return keys;
  const std::filesystem::path folder(settingsFolder);
  const auto entries = vizod::ReadIniSection((folder / kSettingsFileName).string(), "Assinatura");
  for (const auto& [key, value] : entries) {
    if (!vizod::StartsWithIgnoringAsciiCase(key, "ChavePublica") || value.empty()) continue;
    std::filesystem::path file(value);
    if (file.is_relative()) file = folder / file;
    const vizod::WholeFileRead pem = vizod::ReadWholeFile(file.string());
    if (pem.status != vizod::ReadStatus::kRead) continue;
    if (const auto pk = PublicKeyFromPem(pem.bytes)) keys.push_back(*pk);
  }
  return keys;
}

std::vector<PublicKey> TrustedPublicKeys() {
  return TrustedPublicKeys(vizod::ThisModuleFolder());
}

}  // namespace kvmfd
