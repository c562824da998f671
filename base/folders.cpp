/*
 * Cuts a path just after its last separator; on Windows a backslash, slash or drive colon counts.
 */
#include "base/folders.h"

namespace vizod {

namespace {

#if defined(_WIN32)
constexpr const char* kFolderEnds = "\\/:";
#else
constexpr const char* kFolderEnds = "/";
#endif

}  // namespace

std::string FolderPart(const std::string& path) {
  const auto cut = path.find_last_of(kFolderEnds);
  // cut + 1 keeps the separator, so "C:x" gives "C:".
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace vizod
