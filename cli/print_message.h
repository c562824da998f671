#pragma once

#include <cstdio>
#include <string>

namespace vizod::cli {

// Prints a message text as lines: dialog texts break lines with CR LF and may end with blank
// lines, a terminal wants LF only.
inline void PrintMessage(std::FILE* stream, const std::string& text) {
  std::string line;
  for (char c : text)
    if (c != '\r') line.push_back(c);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

}  // namespace vizod::cli
