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

thread_local bool t_demonstrationKeyTrusted = false;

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

std::string SettingsFilePath(const std::string& folder) {
  return vizod::Utf8FromPath(vizod::PathFromUtf8(folder) / kSettingsFileName);
}

std::optional<std::string> ReadSettingsFile(const std::string& path, vizod::DeviceResult refusal) {
  const auto refuse = [&](const std::string& reason) {
    return DeviceFailure(refusal, "settings file unreadable",
                         path + " não pôde ser lido como configuração (" + reason + "); corrija-o");
  };
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::symlink_status(vizod::PathFromUtf8(path), error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (error) throw refuse(vizod::SystemErrorText(error.value()));
  vizod::WholeFileRead file = vizod::ReadWholeFile(path, vizod::kMaxSettingsFileSize);
  switch (file.status) {
    case vizod::ReadStatus::kRead:
      break;
    case vizod::ReadStatus::kTooLarge:
      throw DeviceFailure(refusal, "settings file too large",
                          path + " tem mais de 64 KiB: não é um arquivo de configuração");
    case vizod::ReadStatus::kAbsent:
    case vizod::ReadStatus::kFailed:
      throw refuse(file.reason.empty() ? "não é um arquivo comum" : file.reason);
  }
  std::string problem;
  std::optional<std::string> text = vizod::SettingsTextOfBytes(file.bytes, problem);
  if (!text) throw refuse(problem);
  return text;
}

std::string ReadSettingsText(const std::string& folder, vizod::DeviceResult refusal) {
  if (folder.empty()) return {};
  return ReadSettingsFile(SettingsFilePath(folder), refusal).value_or(std::string());
}

std::vector<TrustedKey> TrustedKeysOfSettingsFile(const std::string& settingsPath) {
  t_demonstrationKeyTrusted = false;
  const std::optional<std::string> text =
      ReadSettingsFile(settingsPath, vizod::DeviceResult::kCannotGenerate);
  // The demonstration key's private half ships with the sources: only an installation without
  // any settings of its own, such as the sample's, trusts it.
  if (!text) {
    t_demonstrationKeyTrusted = true;
    return {{DemonstrationPublicKey(), {}}};
  }
  const vizod::IniText ini(*text);
  const std::filesystem::path folder = vizod::PathFromUtf8(settingsPath).parent_path();
  std::size_t named = 0;
  std::vector<TrustedKey> keys;
  for (const auto& [name, value] : ini.Entries("Assinatura")) {
    if (!vizod::StartsWithIgnoringAsciiCase(name, kKeyPrefix) || value.empty()) continue;
    if (++named > kMaxTrustedKeys)
      throw Refusal("too many keys", settingsPath + " nomeia mais de " +
                                         std::to_string(kMaxTrustedKeys) + " chaves públicas");
    std::filesystem::path file = vizod::PathFromUtf8(value);
    if (file.is_relative()) file = folder / file;
    const vizod::WholeFileRead pem =
        vizod::ReadWholeFile(vizod::Utf8FromPath(file), kMaxKeyFileSize);
    if (pem.status != vizod::ReadStatus::kRead) continue;
    const auto key = PublicKeyFromPublicPem(pem.bytes);
    if (!key || !IsUsablePublicKey(*key)) continue;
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
      same->serials.insert(same->serials.end(), serials.begin(), serials.end());
    }
  }
  if (named == 0)
    throw Refusal("no key named", settingsPath +
                                      " não nomeia nenhuma chave pública ([Assinatura], "
                                      "ChavePublica1=arquivo.pem): nenhuma memória é aceita");
  if (keys.empty())
    throw Refusal("no usable key", "nenhuma chave pública utilizável em " + settingsPath);
  return keys;
}

std::vector<TrustedKey> TrustedPublicKeys(const std::string& settingsFolder) {
  t_demonstrationKeyTrusted = false;
  if (settingsFolder.empty())
    throw Refusal("no library folder", "a pasta da biblioteca não pôde ser determinada: sem " +
                                           std::string(kSettingsFileName) +
                                           ", nenhuma chave é confiável");
  return TrustedKeysOfSettingsFile(SettingsFilePath(settingsFolder));
}

std::vector<TrustedKey> TrustedPublicKeys() {
  return TrustedPublicKeys(vizod::DeviceSettingsFolder(vizod::ThisModuleFolder()));
}

bool TrustsDemonstrationKey() {
  return t_demonstrationKeyTrusted;
}

}  // namespace kvmfd
