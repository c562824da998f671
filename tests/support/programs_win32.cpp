/*
 * Runs a build program on Windows with CreateProcessA, its standard input read from NUL and its
 * output and error written to two files in a temporary folder. The command line is each word
 * passed through Quoted and joined by single spaces. The three handles are opened inheritable so
 * the child receives them, and the parent closes its own right after the start. After the wait,
 * PrintedText reads each file back with every CR removed.
 */
#include <windows.h>

#include <algorithm>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace vizod::test {

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted, with backslashes
// doubled where they precede a quote.
std::string Quoted(const std::string& argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A quote doubles the backslashes before it and adds one to escape itself: two backslashes
    // then a quote become five backslashes then the quote.
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes are doubled so the closing quote is not escaped.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

HANDLE OpenOutput(const std::string& path, SECURITY_ATTRIBUTES& inherit) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The C runtime prints CR LF; the tests compare LF.
std::string PrintedText(const std::string& path) {
  std::string text = ReadFile(path);
  std::erase(text, '\r');
  return text;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& words) {
  ProgramRun run;
  // An empty list starts nothing and returns status -1.
  if (words.empty()) return run;
  std::string commandLine;
  for (const auto& word : words) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += Quoted(word);
  }

  TempFolder folder;
  const std::string out = folder.Path("out"), err = folder.Path("err");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = OpenOutput(out, inherit);
  HANDLE error = OpenOutput(err, inherit);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(words[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  for (HANDLE h : {input, output, error})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!started) return run;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(process.hProcess, &status)) run.status = static_cast<int>(status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.out = PrintedText(out);
  run.err = PrintedText(err);
  return run;
}

}  // namespace vizod::test
