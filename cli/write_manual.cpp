// Writes the manual page vizod-cli(1) from the command line's tables, at build time:
// vizod-cli-manual FILE.

#include <cstdio>
#include <exception>

#include "base/whole_file.h"
#include "cli/manual_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("uso: vizod-cli-manual ARQUIVO\n", stderr);
    return 2;
  }
  try {
    vizod::WholeFileWriter writer(argv[1]);
    writer.Write(vizod::cli::ManualPage());
    writer.Commit();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
