#include "kvmfd/library_settings.h"

#include <filesystem>

#include "base/folders.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "base/whole_file.h"

namespace kvmfd {

std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder) {
  const std::vector<PublicKey> demonstration{DemonstrationPublicKey()};
  if (settingsFolder.empty()) return demonstration;
  const std::filesystem::path folder(settingsFolder);
  const auto entries = vizod::ReadIniSection((folder / kSettingsFileName).string(), "Assinatura");
  // The demonstration key's private half ships with the sources: an installation that names
  // keys of its own must not go on accepting dumps anyone could sign.
  bool named = false;
  std::vector<PublicKey> keys;
  for (const auto& [key, value] : entries) {
    if (!vizod::StartsWithIgnoringAsciiCase(key, "ChavePublica") || value.empty()) continue;
    named = true;
    std::filesystem::path file(value);
    if (file.is_relative()) file = folder / file;
    const vizod::WholeFileRead pem = vizod::ReadWholeFile(file.string(), kMaxKeyFileSize);
    if (pem.status != vizod::ReadStatus::kRead) continue;
    if (const auto pk = PublicKeyFromPem(pem.bytes)) keys.push_back(*pk);
  }
  return named ? keys : demonstration;
}

std::vector<PublicKey> TrustedPublicKeys() {
  return TrustedPublicKeys(vizod::ThisModuleFolder());
}

}  // namespace kvmfd
