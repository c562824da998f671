#include "cli/commands.h"

namespace vizod::cli {

int RunGenerateCommand(const std::vector<std::string>&) { return 2; }

}  // namespace vizod::cli
