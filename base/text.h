#pragma once

#include <string>
#include <string_view>

namespace vizod {

// A blank is every character of code 32 or less, control characters included: the one rule by
// which settings, fields and names are trimmed.
inline bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
// The text without its blanks at both ends, in place; Trim is its copy.
inline std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}
std::string Trim(std::string_view text);

// Whether two names are equal when ASCII letters are compared without regard to case; other
// bytes (Windows-1252 letters among them) must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// Texts of files and records are Windows-1252; texts of messages are UTF-8. The five bytes that
// the code page leaves unassigned stand for the control characters of the same number, as
// Windows maps them. A character the code page cannot hold, or what is no valid UTF-8,
// becomes "?".
std::string Windows1252ToUtf8(std::string_view text);

// A UTF-8 text with its control characters made visible for a terminal or a dialog: C0
// controls, DEL and the C1 controls become "\x1B" or "\u009B". Texts from files and printers
// reach messages this way, so that no escape sequence takes over the terminal and no zero byte
// cuts a message short. A whole message keeps its line breaks and tabs (kKept); a value set into
// a message (a printer's model, a command-line argument) shows them too (kShown), so that it
// cannot forge a line of the message.
enum class LineBreaks { kKept, kShown };
std::string ShowControlBytes(std::string_view utf8, LineBreaks lineBreaks = LineBreaks::kKept);
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace vizod
