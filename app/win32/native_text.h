#pragma once

// The window's controls are made with the "A" functions and hold Windows-1252 text, the code
// page the window's captions are written in; the window logic speaks UTF-8. The controls' texts
// cross between them here, and only they: paths handed to the system, the message boxes and the
// folder browser go wide from UTF-8 (base/system_text.h).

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
