/*
 * Starts the program directly with posix_spawn, with stdin on /dev/null and stdout and stderr sent
 * to the named files or discarded, then waits for it.
 */
#include "tests/platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The child gets this process's environment.
extern char** environ;

namespace vizod::test {

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& stdoutPath, const std::string& stderrPath) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // argv[0] is the program path, and the list must end with a null.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(
      &actions, STDOUT_FILENO, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(), flags, 0644);
  posix_spawn_file_actions_addopen(
      &actions, STDERR_FILENO, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(), flags, 0644);
  pid_t child = 0;
  // posix_spawn does not search PATH, so program must be a path to the file.
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // Retries when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child that ended by a signal reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vizod::test
