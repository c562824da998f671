#pragma once

#include <string>
#include <vector>

namespace vizod::cli {

// Each sub-command takes its own arguments (after the sub-command's name) and gives the exit
// status: 0 on success; messages go to standard output, errors to standard error.
int RunConvertCommand(const std::vector<std::string>& args);
int RunGenerateCommand(const std::vector<std::string>& args);
// Checks an RPS file against the prefeitura's rules: a line per finding and a summary on standard
// output; 0 when the prefeitura would accept it (alerts allowed), 1 when it would reject it, 2 on
// a usage error or a file that cannot be read.
int RunCheckCommand(const std::vector<std::string>& args);
// Writes the period's report (HTML and CSV) of a COTEPE file into a folder: the file is
// converted into a batch that is accounted and not kept. 0 when written, 1 on a failure, 2 on a
// usage error.
int RunReportCommand(const std::vector<std::string>& args);

// Keeps a printer's data (both dumps, the COTEPE file of the whole memory, its Z reductions and
// Leitura da Memória Fiscal) in a folder with a manifest, or with --verify checks such a folder
// against its manifest. 0 when written or intact, 1 on a failure, 2 on a usage error.
int RunArchiveCommand(const std::vector<std::string>& args);

}  // namespace vizod::cli
