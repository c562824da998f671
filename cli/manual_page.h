#pragma once

#include <string>

namespace vizod::cli {

// The manual page vizod-cli(1), in roff, made from the same tables as the help: the commands,
// their options and operands, and the exit statuses.
std::string ManualPage();

}  // namespace vizod::cli
