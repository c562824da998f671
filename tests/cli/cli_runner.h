#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/convert/test_files.h"

namespace vizod::test {

struct CliOutcome {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs vizod-cli with the arguments (none of which needs quoting in these tests); what it prints
// goes through files in `folder`, which are removed again.
inline CliOutcome RunCli(const TempFolder& folder, const std::vector<std::string>& args) {
  std::string command = VIZOD_CLI_PATH;
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " >" + folder.Path("stdout") + " 2>" + folder.Path("stderr");
  const int status = std::system(command.c_str());
  CliOutcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder.Path("stdout")),
                     ReadFile(folder.Path("stderr"))};
  std::remove(folder.Path("stdout").c_str());
  std::remove(folder.Path("stderr").c_str());
  return outcome;
}

}  // namespace vizod::test
