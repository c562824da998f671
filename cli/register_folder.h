#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vizod::cli {

// The folder of --register, else the register the window uses too: beside the settings files
// (docs/register.md).
std::string RegisterFolderOption(const Arguments& arguments);

// "a,b" as {"a", "b"}: the batches an option names.
std::vector<std::string> SplitList(const std::string& text);

}  // namespace vizod::cli
