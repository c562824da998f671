#pragma once

#include <string>

#include "cli/command_line.h"

namespace vizod::cli {

// Each command runs with its arguments read against its row of the table (command_table.cpp)
// and gives an exit status of exit_status.h. Reports go to standard output, failures to standard
// error. A value that the command cannot take throws UsageError before anything is written; a
// UserError is a failure that the program prints (kExitFailed).
int RunGenerateCommand(const Arguments& arguments);
int RunConvertCommand(const Arguments& arguments);
// Checks RPS files against the prefeitura's rules: a line per finding and a verdict per file on
// standard output.
int RunCheckCommand(const Arguments& arguments);
// Writes the period's report (HTML and CSV) of a COTEPE file into a folder: the file is
// converted into a batch that is accounted and not kept.
int RunReportCommand(const Arguments& arguments);

// Lists the register's printers and batches, per IM.
int RunBatchesCommand(const Arguments& arguments);
// Records whether a batch of the register was sent (and accepted) or not.
int RunMarkCommand(const Arguments& arguments);

// The value of --im as the RPS header holds it (8 digits, zero-filled): the one rule of the
// municipal registration, the same for every command. Throws UsageError saying what is wrong.
std::string ImOption(const Arguments& arguments);

// Keeps a printer's data (both dumps, the COTEPE file of the whole memory, its Z reductions and
// Leitura da Memória Fiscal) in a folder with a manifest, or with --verify checks such a folder
// against its manifest: a file that differs is kExitRejected.
int RunArchiveCommand(const Arguments& arguments);

}  // namespace vizod::cli
