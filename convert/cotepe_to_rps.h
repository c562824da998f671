#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/rps_check.h"

namespace vizod {

// The prefeitura takes a batch file of at most 10 MB (10240 KB); a larger batch is written as
// several files.
inline constexpr std::uint64_t kMaxRpsFileBytes = 10'485'760;

// What ends the name of a batch of the prefeitura's re-issue and cancellation functions, before
// its extension; an emission batch has no such word.
inline constexpr std::string_view kReissueSuffix = "_REEMISSAO";
inline constexpr std::string_view kCancellationSuffix = "_CANCELAMENTO";

// One RPS file a conversion wrote.
struct RpsFileWritten {
  std::string path;
  std::int64_t detailLines = 0;
  std::int64_t servicesTotal = 0;  // centavos, as in its trailer
  std::uint64_t bytes = 0;
  RpsCheckReport check;
};

// A service item that the printer shows cancelled, whole coupon or item alone: it never became a
// note, and an emission batch does not carry it.
struct CancelledItem {
  std::string coo;
  std::string ccf;
  std::string item;       // its number in the coupon, as the E15 record has it
  std::string issueDate;  // AAAAMMDD
  std::string key;        // the RPS series and number it would have had (17 characters)
  bool wholeCoupon = false;
};

// What a conversion wrote.
struct ConversionOutcome {
  std::int64_t detailLines = 0;    // RPS-C lines, over every file
  std::int64_t coupons = 0;        // E14 records read
  std::int64_t servicesTotal = 0;  // centavos, over every file
  // The period of the header lines, AAAAMMDD as written; empty when the COTEPE file has no E01
  // record.
  std::string periodStart;
  std::string periodEnd;
  // Every file written, in order: one, or the parts of a batch too large for one file.
  std::vector<RpsFileWritten> files;
  // RPS lines that went out without their buyer's number, because the coupon's number failed its
  // check digits or was one repeated digit, or was a CNPJ with letters, which the numeric field
  // cannot hold; with the COO of the first such coupons.
  std::int64_t rpsWithInvalidBuyer = 0;
  std::int64_t rpsWithAlphanumericBuyer = 0;
  static constexpr std::size_t kKeptBuyerCoos = 5;
  std::vector<std::string> firstCoosWithoutBuyer;
  // Cancelled on the printer and so not written ("cancelados no ECF, fora do lote"), every one,
  // in file order.
  std::vector<CancelledItem> cancelled;
  // São Paulo's rules applied to every line written, over every file; errors mean the prefeitura
  // would refuse the batch, which is written all the same for the user to look at.
  RpsCheckReport check;
  // The files were made but not written: ConversionOptions::abandonBeforeCommit said so.
  bool abandoned = false;
  // No file was written because the batch had no RPS line (ConversionOptions::omitEmptyBatch):
  // `files` is empty.
  bool emptyBatchOmitted = false;
};

// An RPS line the conversion made, asked about before it goes into the batch.
struct RpsLineMade {
  std::string_view line;       // without its CR LF; series and number at positions 7-23
  std::string_view serial;     // the printer's, as its records carry it
  int user = 0;                // the printer's user that issued the coupon (its number in the MF)
  std::string_view issueDate;  // AAAAMMDD
  bool cancelled = false;      // a cancelled line is never written
};

// Where a line goes: into this batch; left out of it (and counted by whoever decided so); or it
// belongs to another batch altogether, and this one neither writes nor counts it.
enum class LineRoute { kBatch, kLeftOut, kElsewhere };

struct ConversionOptions {
  // Whether the printer applies coupon discounts to service items.
  bool discountEnabled = true;
  // The day against which the check judges the dates.
  std::chrono::year_month_day today;
  std::uint64_t maxFileBytes = kMaxRpsFileBytes;
  // Asked once the files are made, before any of them replaces its target: true abandons them
  // all (nothing is written, and the outcome says so).
  std::function<bool()> abandonBeforeCommit = nullptr;
  // A batch without a single RPS line is not written: such a file has nothing to send, and an
  // owner who picks "the RPS file" of a folder must not be able to pick it.
  bool omitEmptyBatch = false;
  // Decides each line's way; without it every line that is not cancelled goes into the batch.
  std::function<LineRoute(const RpsLineMade&)> route = nullptr;
  // The printer's number in the shop, which starts every RPS series, from its serial and the
  // number the printer states (its E01 record); without it, the printer's own.
  std::function<int(std::string_view serial, int sequenceNumber)> printerNumber = nullptr;
};

// Reads the COTEPE file at cotepePath and writes the RPS batch at rpsPath, or, when it is larger
// than a file may be, as rpsPath's name with "_parte1", "_parte2"... before its extension; every
// file whole or none. `im` is the provider's municipal registration (ImForHeader's rule). Throws
// UserError (or a subclass) on any failure. Paths are in the platform's native 8-bit form.
ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, const ConversionOptions& options);
ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, bool discountEnabled,
                                     std::chrono::year_month_day today);

// The same conversion of a COTEPE file's bytes, writing nothing: the files' bytes go to `files`
// when given, in order. `rpsPath` only names the files in the outcome.
ConversionOutcome ConvertCotepeBytes(std::string_view cotepe, const std::string& rpsPath,
                                     const std::string& im, const ConversionOptions& options,
                                     std::vector<std::string>* files = nullptr);

// The same conversion of the COTEPE file at cotepePath, writing nothing: the files' bytes go to
// `files`, in order.
ConversionOutcome ConvertCotepeFileToMemory(const std::string& cotepePath,
                                            const std::string& rpsPath, const std::string& im,
                                            const ConversionOptions& options,
                                            std::vector<std::string>& files);

// A batch of RPS lines made before (without their CR LF), for the period given (AAAAMMDD), split
// like any batch; nothing is written: the files' bytes go to `files`, in order.
ConversionOutcome RpsBatchOfLines(const std::vector<std::string>& lines, const std::string& rpsPath,
                                  const std::string& im, std::string_view periodStart,
                                  std::string_view periodEnd, const ConversionOptions& options,
                                  std::vector<std::string>& files);

// The path of part `part` (from 1) of a batch split across files.
std::string RpsPartPath(const std::string& rpsPath, int part);

// An earlier run of the same name may have split its batch differently: its whole file or its
// further parts, left beside the new batch, would be sent twice. Removes every file of the name
// at `rpsPath` (the whole file, its parts) that is not among `written`, once those are in place;
// throws FileError naming one that cannot go, so that the user does not send it.
void RemoveLeftoversOfAnEarlierSplit(const std::string& rpsPath,
                                     const std::vector<std::string>& written);

}  // namespace vizod
