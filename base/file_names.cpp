#include "base/file_names.h"

#include "base/folders.h"

namespace vizod {

bool SerialFitsFileName(std::string_view serial) {
  // The Windows set is refused everywhere: the files are meant to travel to Windows machines.
  constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  for (char c : serial) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return false;
    if (kForbidden.find(c) != std::string_view::npos) return false;
  }
  // A serial ending in a dot would put ".." into the file name, before ".TXT".
  return serial.find("..") == std::string_view::npos && !serial.ends_with('.');
}

std::string PathInFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  const bool separated = !path.empty() && (path.ends_with(kPathSeparator) || path.ends_with('/'));
  if (!separated) path += kPathSeparator;
  return path.append(name);
}

}  // namespace vizod
