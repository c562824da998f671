#pragma once

// Texts at the system's boundary. Inside the program every text and every path is UTF-8. POSIX
// systems take that as it is; Windows takes UTF-16 in its wide calls, and the 8-bit code page of
// the system (ANSI, Windows-1252 here) in the calls of the device library, whose interface, like
// the printer maker's, passes paths as 8-bit text. One implementation per platform:
// system_text_posix.cpp, system_text_win32.cpp.

#include <string>
#include <string_view>

namespace vizod {

#if defined(_WIN32)
// The UTF-16 of a UTF-8 text; invalid bytes become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The path for the wide file calls: made absolute, and given the "\\?\" prefix when it is too
// long for the plain form (MAX_PATH); empty for an empty path.
std::wstring WideFilePath(std::string_view utf8);
#endif

// A path for the device library's 8-bit interface: the path itself where it can be said in
// the system's code page; else its short (8.3) form, the file's when it exists, else its
// folder's with the file's name, which the program's file names keep in ASCII. A path that can
// be said in neither comes back as it is, and the library will not find it.
std::string PathForDeviceLibrary(const std::string& utf8);
// A path the device library gives back, in the program's UTF-8.
std::string PathFromDeviceLibrary(const std::string& systemText);

}  // namespace vizod
