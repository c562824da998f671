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

// One RPS file a conversion wrote.
struct RpsFileWritten {
  std::string path;
  std::int64_t detailLines = 0;
  std::int64_t servicesTotal = 0;  // centavos, as in its trailer
  std::uint64_t bytes = 0;
  RpsCheckReport check;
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
  // São Paulo's rules applied to every line written, over every file; errors mean the prefeitura
  // would refuse the batch, which is written all the same for the user to look at.
  RpsCheckReport check;
  // The files were made but not written: ConversionOptions::abandonBeforeCommit said so.
  bool abandoned = false;
  // No file was written because the batch had no RPS line (ConversionOptions::omitEmptyBatch):
  // `files` is empty.
  bool emptyBatchOmitted = false;
};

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

// The path of part `part` (from 1) of a batch split across files.
std::string RpsPartPath(const std::string& rpsPath, int part);

}  // namespace vizod
