#pragma once

#include <cstdio>
#include <string>

#include "base/text.h"

namespace vizod::cli {

// Prints a message text as lines: dialog texts break lines with CR LF and may end with blank
// lines, a terminal wants LF only. Control characters from files and printers are shown as
// escapes rather than sent to the terminal.
inline void PrintMessage(std::FILE* stream, const std::string& text) {
  std::string line;
  for (char c : ShowControlBytes(text))
    if (c != '\r') line.push_back(c);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace vizod::cli
