#include "kvmfd/library_settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "convert/field_helpers.h"
#include "device/module_folder.h"

namespace kvmfd {

namespace {

using vizod::Trim;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every key=value of one section, in file order.
std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& iniText,
                                                                const std::string& section) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream lines(iniText);
  std::string line;
  bool inSection = false;
  const std::string wanted = Lower(section);
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      inSection = close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == wanted;
      continue;
    }
    const auto equals = line.find('=');
    if (!inSection || equals == std::string::npos) continue;
    entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return entries;
}

}  // namespace

std::string LibraryFolder() {
  return vizod::ModuleFolder(reinterpret_cast<const void*>(&LibraryFolder));
}

std::optional<std::string> IniValue(const std::string& iniText, const std::string& section,
                                    const std::string& key) {
  const std::string wanted = Lower(key);
  for (const auto& [k, v] : SectionEntries(iniText, section))
    if (Lower(k) == wanted) return v;
  return std::nullopt;
}

std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder) {
  std::vector<PublicKey> keys{DemonstrationPublicKey()};
  if (settingsFolder.empty()) return keys;
  const std::filesystem::path folder(settingsFolder);
  const std::string ini = ReadText(folder / kSettingsFileName);
  for (const auto& [key, value] : SectionEntries(ini, "Assinatura")) {
    if (Lower(key).rfind("chavepublica", 0) != 0 || value.empty()) continue;
    std::filesystem::path file(value);
    if (file.is_relative()) file = folder / file;
    if (const auto pk = PublicKeyFromPem(ReadText(file))) keys.push_back(*pk);
  }
  return keys;
}

std::vector<PublicKey> TrustedPublicKeys() {
  return TrustedPublicKeys(LibraryFolder());
}

}  // namespace kvmfd
