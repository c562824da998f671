#pragma once

// The window speaks the system's 8-bit code page (Windows-1252 here) through the "A" functions;
// the window logic speaks UTF-8. Every text crosses between them here.

#include <string>
#include <string_view>

namespace vizod::win32 {

// A UTF-8 text of the logic as the window shows it.
std::string Ansi(std::string_view utf8);
// A text the window holds, in the logic's UTF-8.
std::string Utf8(std::string_view ansi);

// A filter of description and pattern pairs separated by "|" in the open dialog's form: each
// part ended by a zero byte and the whole by one more.
std::string DialogFilter(std::string_view pipeSeparated);

}  // namespace vizod::win32
