#pragma once

// Runs a program as a user would, without a shell in between (so no quoting rules of one), and
// gives its exit status. One implementation per platform: child_process_posix.cpp,
// child_process_win32.cpp.

#include <string>
#include <vector>

namespace vizod::test {

// The program's exit status; -1 when it could not be started or did not exit by itself. Its
// standard output and error go to the files named, or nowhere when a name is empty.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& stdoutPath = "", const std::string& stderrPath = "");

}  // namespace vizod::test
