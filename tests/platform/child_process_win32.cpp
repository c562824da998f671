/*
 * Joins the program and its arguments into one quoted command line, gives the child inheritable
 * handles to NUL or the output files, waits for it and returns its exit code.
 */
#include "tests/platform/child_process.h"

#include <windows.h>

namespace vizod::test {

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted, with backslashes
// doubled where they precede a quote.
std::string Quoted(const std::string& argument) {
  // Backslashes are held back until the next character shows whether they precede a quote. For
  // a\"b, one pending backslash becomes 1*2+1 = 3, giving a\\\"b inside the quotes.
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// An empty path writes to NUL. CREATE_ALWAYS empties any existing file.
HANDLE OpenOutput(const std::string& path, SECURITY_ATTRIBUTES& inherit) {
  return CreateFileA(path.empty() ? "NUL" : path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& stdoutPath, const std::string& stderrPath) {
  std::string commandLine = Quoted(program);
  for (const auto& argument : arguments) {
    commandLine += ' ';
    commandLine += Quoted(argument);
  }

  // The handles must be inheritable for the child to receive them as its standard handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = OpenOutput(stdoutPath, inherit);
  HANDLE error = OpenOutput(stderrPath, inherit);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into the command-line buffer, so it gets the string's mutable data.
  // The application name is given, so no search takes place.
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  // The child holds its own copies, so the parent's copies can close now.
  for (HANDLE h : {input, output, error})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return known ? static_cast<int>(status) : -1;
}

}  // namespace vizod::test
