/*
 * Reads the library's settings file and turns its [Assinatura] section into the list of public
 * keys that signed dumps are checked against. ReadSettingsText gets the file's bytes under a size
 * limit. TrustedPublicKeys parses those bytes as INI text, reads each PEM file that a
 * "ChavePublica" entry names, and pairs each usable key with the serials of its matching
 * "Impressoras" entry, merging a key that is named twice. The overload without arguments finds the
 * settings folder from this module's folder at every call.
 */
#include "kvmfd/library_settings.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/folders.h"
#include "base/ini_file.h"
#include "base/library_home.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "kvmfd/device_failure.h"

namespace kvmfd {

namespace {

constexpr std::string_view kKeyPrefix = "ChavePublica";
constexpr std::string_view kSerialsPrefix = "Impressoras";

std::filesystem::path SettingsPath(const std::string& folder) {
  return vizod::PathFromUtf8(folder) / kSettingsFileName;
}

// "A, ,B," gives {"A", "B"}: each piece is trimmed and empty ones are dropped, so an empty text
// gives no serials, which means any printer.
std::vector<std::string> SerialList(const std::string& text) {
  std::vector<std::string> serials;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = vizod::Trim(item);
    if (!item.empty()) serials.push_back(item);
  }
  return serials;
}

DeviceFailure Refusal(const std::string& what, const std::string& reason) {
  return DeviceFailure(vizod::DeviceResult::kCannotGenerate, what, reason);
}

}  // namespace

std::string ReadSettingsText(const std::string& folder, vizod::DeviceResult refusal) {
  // An empty folder stands for no settings at all: empty text and no throw.
  if (folder.empty()) return {};
  const std::string path = vizod::Utf8FromPath(SettingsPath(folder));
  vizod::WholeFileRead file = vizod::ReadWholeFile(path, kMaxSettingsFileSize);
  if (file.status == vizod::ReadStatus::kTooLarge)
    throw DeviceFailure(refusal, "settings file too large",
                        path + " tem mais de 64 KiB: não é um arquivo de configuração");
  // A missing or unreadable file reads as empty text, an INI with no entries, so the caller falls
  // back to the demonstration key.
  return file.status == vizod::ReadStatus::kRead ? std::move(file.bytes) : std::string();
}

std::vector<TrustedKey> TrustedPublicKeys(const std::string& settingsFolder) {
  const std::vector<TrustedKey> demonstration{{DemonstrationPublicKey(), {}}};
  if (settingsFolder.empty()) return demonstration;
  const std::filesystem::path folder = vizod::PathFromUtf8(settingsFolder);
  const vizod::IniText ini(ReadSettingsText(settingsFolder, vizod::DeviceResult::kCannotGenerate));
  const std::string settingsPath = vizod::Utf8FromPath(SettingsPath(settingsFolder));
  // The demonstration key's private half ships with the sources: an installation that names
  // keys of its own must not go on accepting dumps anyone could sign.
  std::size_t named = 0;
  std::vector<TrustedKey> keys;
  for (const auto& [name, value] : ini.Entries("Assinatura")) {
    if (!vizod::StartsWithIgnoringAsciiCase(name, kKeyPrefix) || value.empty()) continue;
    // Counted before its file is read, so files that cannot be read still count toward
    // kMaxTrustedKeys.
    if (++named > kMaxTrustedKeys)
      throw Refusal("too many keys", settingsPath + " nomeia mais de " +
                                         std::to_string(kMaxTrustedKeys) + " chaves públicas");
    std::filesystem::path file = vizod::PathFromUtf8(value);
    // Relative to the settings folder, not to the process's working directory.
    if (file.is_relative()) file = folder / file;
    const vizod::WholeFileRead pem =
        vizod::ReadWholeFile(vizod::Utf8FromPath(file), kMaxKeyFileSize);
    // A named key that fails here still counts in `named`, so if every named key fails, the throw
    // below follows instead of the demonstration key.
    if (pem.status != vizod::ReadStatus::kRead) continue;
    const auto key = PublicKeyFromPublicPem(pem.bytes);
    if (!key || !IsUsablePublicKey(*key)) continue;
    // The prefix is matched ignoring case, so its length alone cuts it off: "chavepublica1" gives
    // "1" and is paired with "Impressoras1".
    const std::string ending = name.substr(kKeyPrefix.size());
    const auto serials =
        SerialList(ini.Value("Assinatura", std::string(kSerialsPrefix) + ending).value_or(""));
    // A key named twice signs for the printers of both.
    const auto same = std::find_if(keys.begin(), keys.end(),
                                   [&](const TrustedKey& known) { return known.key == *key; });
    if (same == keys.end()) {
      keys.push_back({*key, serials});
    } else if (same->serials.empty() || serials.empty()) {
      same->serials.clear();
    } else {
      // Serials named in both lists stay in the merged list twice.
      same->serials.insert(same->serials.end(), serials.begin(), serials.end());
    }
  }
  if (named == 0) return demonstration;
  if (keys.empty())
    throw Refusal("no usable key", "nenhuma chave pública utilizável em " + settingsPath);
  return keys;
}

std::vector<TrustedKey> TrustedPublicKeys() {
  return TrustedPublicKeys(vizod::DeviceSettingsFolder(vizod::ThisModuleFolder()));
}

}  // namespace kvmfd
