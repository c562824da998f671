#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/rps_finding.h"

namespace vizod {

class RpsCrossCheck;
class RpsFileRules;

// Checks an RPS batch of layout 001 (header, RPS-C lines, trailer) against the rules that the
// prefeitura applies without its registers, one line at a time and in constant memory but for
// the set of RPS keys seen. Lines come without their CR LF. `today` is the day the batch would be
// sent: later dates are refused. `onFinding`, when given, sees every finding as it is made.
class RpsChecker {
 public:
  explicit RpsChecker(std::chrono::year_month_day today, RpsFindingHandler onFinding = {});
  explicit RpsChecker(const RpsCheckOptions& options, RpsFindingHandler onFinding = {});
  // Also compares the batch's RPS keys with those of the batches `across` took before, as the
  // file `name` (rps_cross_check.h).
  RpsChecker(const RpsCheckOptions& options, RpsFindingHandler onFinding, RpsCrossCheck& across,
             std::string name);
  ~RpsChecker();
  RpsChecker(const RpsChecker&) = delete;
  RpsChecker& operator=(const RpsChecker&) = delete;

  // A whole line that ended with CR LF, as a writer makes it.
  void TakeLine(std::string_view line);
  // A line of `length` bytes of which `start` holds the first ones (at least the first 64 KiB,
  // or all); `endsWithCrLf` is false for a last line that the file's end cuts.
  void TakeLine(std::string_view start, std::uint64_t length, bool endsWithCrLf);
  // Ends the check after the last line; the checker takes no more lines afterwards.
  RpsCheckReport Finish();

  // The file's size so far, line ends included.
  std::uint64_t Bytes() const;

 private:
  std::unique_ptr<RpsFileRules> rules_;
};

// Checks the RPS file at `path`; lines end with CR LF, as the prefeitura reads them. It is read in
// a buffer of fixed size, whatever its lines. Throws FileError when the file cannot be opened or
// read.
RpsCheckReport CheckRpsFile(const std::string& path, std::chrono::year_month_day today,
                            RpsFindingHandler onFinding = {});
// The same, also comparing its keys with the files `across` took before (the file is named by
// `path` there).
RpsCheckReport CheckRpsFile(const std::string& path, const RpsCheckOptions& options,
                            RpsFindingHandler onFinding, RpsCrossCheck& across);

// The function a batch's file name says: "..._REEMISSAO.TXT" a re-issue, "..._CANCELAMENTO.TXT"
// a cancellation (either with "_parte1"... after it), any other name an emission. Any case.
RpsFunction RpsFunctionOfFileName(std::string_view path);

// "emissão", "reemissão", "cancelamento".
const char* RpsFunctionName(RpsFunction function);

// The machine's local date.
std::chrono::year_month_day LocalToday();

// "Linha 12: Erro 215: ..." ("Arquivo: ..." for line 0; "Erro (item 2.1 do manual)" for a rule
// without a code).
std::string FormatFinding(const RpsFinding& finding);

// What FormatFinding puts before the text: "Erro 215", "Alerta 217", "Erro (item 2.1 do
// manual)", "Não verificada". Findings of one rule share it.
std::string FindingKind(const RpsFinding& finding);

// One line that says whether the prefeitura would accept the file, with the counts; a file of
// re-issue or cancellation is named so.
std::string FormatCheckSummary(const RpsCheckReport& report,
                               RpsFunction function = RpsFunction::kUnstated);

}  // namespace vizod
