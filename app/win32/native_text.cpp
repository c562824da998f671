#include "app/win32/native_text.h"

#include "base/text.h"

namespace vizod::win32 {

std::string Ansi(std::string_view utf8) {
  return Utf8ToWindows1252(utf8);
}

std::string Utf8(std::string_view ansi) {
  return Windows1252ToUtf8(ansi);
}

std::string DialogFilter(std::string_view pipeSeparated) {
  std::string filter(pipeSeparated);
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  // std::string keeps a zero after its last byte: with these two the list ends in three zeros,
  // one ending the last pattern and two ending the list, as the dialog accepts.
  filter.push_back('\0');
  filter.push_back('\0');
  return filter;
}

}  // namespace vizod::win32
