#pragma once

// Other programs of the build, run as a user runs them: no shell, standard input empty.

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include <string>
#include <vector>

namespace vizod::test {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs `words` (the program's path, then its arguments) to its end. Printed line ends are LF on
// every system. One implementation per platform: programs_posix.cpp, programs_win32.cpp.
ProgramRun RunProgram(const std::vector<std::string>& words);

// Pseudo-terminals are POSIX only.
#if !defined(_WIN32)
// The printer emulator (tools/kavro-ecf-emulator) serving a pseudo-terminal from the start until
// the end of this object. The emulator prints its port on its first line; the launch waits a
// bounded time for it.
class EmulatorProcess {
 public:
  EmulatorProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string port_;
};
#endif  // !_WIN32

}  // namespace vizod::test
