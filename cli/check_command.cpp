#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/rps_check.h"

namespace vizod::cli {

namespace {

constexpr int kAccepted = 0;
constexpr int kRejected = 1;
constexpr int kUsageError = 2;

void PrintLine(const std::string& text) {
  const std::string shown = ShowControlBytes(text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args) {
  if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
    std::fputs("usage: vizod-cli check RPS_FILE\n", stderr);
    return kUsageError;
  }
  try {
    const RpsCheckReport report =
        CheckRpsFile(args[0], LocalToday(),
                     [](const RpsFinding& finding) { PrintLine(FormatFinding(finding)); });
    PrintLine(FormatCheckSummary(report));
    std::fflush(stdout);
    return report.Accepted() ? kAccepted : kRejected;
  } catch (const FileError& error) {
    std::fflush(stdout);
    PrintMessage(stderr, error.what());
    return kUsageError;
  }
}

}  // namespace vizod::cli
