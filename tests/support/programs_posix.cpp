/*
 * Runs other programs of the build through posix_spawn. RunProgram sends the child's standard
 * input from /dev/null and its output and error to two files in a temporary folder, waits for the
 * child, then reads both files back. The emulator launch instead pipes the child's standard
 * output, reads it only up to the first line, which holds the port, and leaves the child running
 * until the destructor sends SIGTERM. ArgumentVector gives both a null-ended argv whose pointers
 * stay valid only while its strings do.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/files.h"

extern char** environ;

namespace vizod::test {

namespace {

// posix_spawn wants writable words.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& words) {
  TempFolder folder;
  const std::string out = folder.Path("out"), err = folder.Path("err");
  // The copy gives ArgumentVector writable strings; argv points into it, so it must outlive the
  // spawn.
  std::vector<std::string> copy = words;
  std::vector<char*> argv = ArgumentVector(copy);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (failed != 0) return run;
  int status = 0;
  // A child ended by a signal, or a failed waitpid, leaves status at -1; the files are read either
  // way.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

EmulatorProcess::EmulatorProcess(const std::string& program,
                                 const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read returns 0 once the child closes its output, ending
  // the loop early instead of waiting out the timeout.
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start the emulator");
  }
  char c = 0;
  // Each poll waits up to 10 seconds for one byte; the port is every byte before the first LF.
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 10'000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') port_.push_back(c);
  close(out[0]);
  if (port_.empty()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the emulator printed no port");
  }
}

EmulatorProcess::~EmulatorProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace vizod::test
