#include "ui/user_guide.h"

#include <filesystem>

#include "base/folders.h"

namespace vizod {

namespace {

// Where the guide lies, from the program's folder: beside it (Windows, the zips and the MSI),
// in the shared documents of an installation under a prefix (the Debian package), and in the
// source tree of a build.
constexpr const char* kGuideFolders[] = {"docs/", "../share/doc/vizod-u/docs/",
                                         "../share/doc/vizod-u/", "../../docs/"};

bool IsRegularFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(PathFromUtf8(path), ignored);
}

}  // namespace

std::string UserGuidePath(const std::string& programFolder) {
  for (const char* extension : {".html", ".md"}) {
    for (const char* folder : kGuideFolders) {
      const std::string path = Utf8FromPath(
          (PathFromUtf8(programFolder) / folder / (std::string("guia-do-usuario") + extension))
              .lexically_normal());
      if (IsRegularFile(path)) return path;
    }
  }
  return "";
}

std::string UserGuideMissingMessage(const std::string& programFolder) {
  return "O guia do usuário não foi encontrado na pasta do programa (" + programFolder +
         "docs).\r\nInstale o programa de novo, ou leia o guia no pacote em que ele veio.";
}

}  // namespace vizod
