/*
 * Carries texts and paths between the program's UTF-8 and the system's UTF-16 and ANSI code page
 * through the Win32 conversion calls. WideOf and NarrowOf convert in the two directions, NarrowOf
 * refusing any character the code page lacks, and ShortPathOf asks the file system for a path's
 * 8.3 form. PathForDeviceLibrary tries the ANSI text first, then the file's short form, then its
 * folder's short form joined to the file's name.
 */
#include <windows.h>

#include <optional>
#include <vector>

#include "base/folders.h"
#include "base/system_text.h"

namespace vizod {

namespace {

std::wstring WideOf(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The call without a buffer only counts the UTF-16 units; the second call fills a string of that
  // size.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

// The text in the code page; nothing when a character has no place in it (no best fit: "ã"
// must not become "a", nor "∕" a separator).
std::optional<std::string> NarrowOf(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const bool utf8 = codePage == CP_UTF8;
  BOOL lost = FALSE;
  // CP_UTF8 accepts neither the no-best-fit flag nor a used-default pointer, so both are given
  // only for another code page.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr,
                                         utf8 ? nullptr : &lost);
  if (length <= 0 || lost) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr,
                      utf8 ? nullptr : &lost);
  if (lost) return std::nullopt;
  return text;
}

std::wstring ShortPathOf(const std::wstring& path) {
  const DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (length == 0) return {};
  std::wstring shortPath(length, L'\0');
  const DWORD written = GetShortPathNameW(path.c_str(), shortPath.data(), length);
  // A count at or beyond the buffer means the call wanted more room than the first call asked for;
  // that is taken as failure.
  if (written == 0 || written >= length) return {};
  shortPath.resize(written);
  return shortPath;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  return WideOf(CP_UTF8, utf8);
}

std::string Utf8FromWide(std::wstring_view wide) {
  return NarrowOf(CP_UTF8, wide).value_or(std::string());
}

std::wstring WideFilePath(std::string_view utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return wide;
  full.resize(written);
  // Room for the temporary name that the whole-file writer puts beside a file.
  if (full.size() < MAX_PATH - 40) return full;
  // A network path such as \\server\share\a.txt becomes \\?\UNC\server\share\a.txt, its two
  // leading backslashes replaced.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string PathForDeviceLibrary(const std::string& utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (auto ansi = NarrowOf(CP_ACP, wide)) return *ansi;
  std::wstring shortPath = ShortPathOf(wide);
  if (shortPath.empty()) {
    // A file still to be written: its folder's short form and its own name.
    const std::string folder = FolderPart(utf8);
    const std::wstring shortFolder = ShortPathOf(WideFromUtf8(folder));
    if (!folder.empty() && !shortFolder.empty())
      shortPath = shortFolder +
                  (shortFolder.back() == L'\\' || shortFolder.back() == L'/' ? L"" : L"\\") +
                  WideFromUtf8(std::string_view(utf8).substr(folder.size()));
  }
  // The short form is converted again, since a name with no 8.3 form keeps its non-ANSI
  // characters; an empty short path would convert to an empty text, which the second test refuses.
  if (auto ansi = NarrowOf(CP_ACP, shortPath); ansi && !shortPath.empty()) return *ansi;
  return utf8;
}

std::string PathFromDeviceLibrary(const std::string& systemText) {
  return Utf8FromWide(WideOf(CP_ACP, systemText));
}

}  // namespace vizod
