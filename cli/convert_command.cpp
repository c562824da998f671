#include "cli/commands.h"

namespace vizod::cli {

int RunConvertCommand(const std::vector<std::string>&) { return 2; }

}  // namespace vizod::cli
