#pragma once

#include <string>
#include <vector>

namespace vizod::cli {

// Each sub-command takes its own arguments (after the sub-command's name) and gives the exit
// status: 0 on success; messages go to standard output, errors to standard error.
int RunConvertCommand(const std::vector<std::string>& args);
int RunGenerateCommand(const std::vector<std::string>& args);

}  // namespace vizod::cli
