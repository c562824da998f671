// Stands in for the user's browser in the window test: the shell opens a web page with it, and
// it writes what it was given, the page's path, in UTF-8 into "opened.txt" beside itself.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "base/system_text.h"

int main() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr || count < 2) return 1;
  std::wstring file = words[0];
  file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"opened.txt";
  const std::string page = vizod::Utf8FromWide(words[1]);
  LocalFree(words);
  FILE* out = _wfopen(file.c_str(), L"wb");
  if (out == nullptr) return 1;
  std::fwrite(page.data(), 1, page.size(), out);
  std::fclose(out);
  return 0;
}
