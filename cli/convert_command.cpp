#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "cli/commands.h"
#include "cli/stdout_messenger.h"
#include "convert/cotepe_to_rps.h"

namespace vizod::cli {

namespace {

constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

struct ConvertArguments {
  bool discountEnabled = true;
  std::string im;
  std::vector<std::string> paths;
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr,
               "%s\nusage: vizod-cli convert [--no-discount] --im IM COTEPE_FILE RPS_FILE\n",
               problem.c_str());
  return kUsageError;
}

// Returns an empty text when the arguments are complete, else what is wrong with them.
std::string ParseArguments(const std::vector<std::string>& args, ConvertArguments& parsed) {
  bool haveIm = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-discount") {
      parsed.discountEnabled = false;
    } else if (arg == "--im") {
      if (i + 1 == args.size()) return "--im needs a value";
      parsed.im = args[++i];
      haveIm = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option: " + arg;
    } else {
      parsed.paths.push_back(arg);
    }
  }
  if (!haveIm) return "--im is required";
  if (parsed.paths.size() != 2) return "expected COTEPE_FILE and RPS_FILE";
  return {};
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
  ConvertArguments parsed;
  const std::string problem = ParseArguments(args, parsed);
  if (!problem.empty()) return UsageError(problem);
  try {
    StdoutMessenger messenger;
    ConvertCotepeToRps(parsed.paths[0], parsed.paths[1], parsed.im, parsed.discountEnabled,
                       messenger);
  } catch (const UserError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return kConversionFailed;
  }
  return 0;
}

}  // namespace vizod::cli
