#pragma once

// The rules of the RPS check, the table that gives each its code in the prefeitura's manual, and
// what the line, file and cross-file rules share: reading fields and reporting findings.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "convert/number_text.h"
#include "convert/rps_finding.h"
#include "formats/rps.h"

namespace vizod {

// Every rule the check applies. The order is that of the table in rps_rules.cpp.
enum class Rule : std::uint8_t {
  kHeaderType,
  kHeaderVersion,
  kHeaderStartInvalid,
  kHeaderStartTooEarly,
  kHeaderEndInvalid,
  kHeaderEndTooEarly,
  kHeaderEndAfterToday,
  kHeaderEndBeforeStart,
  kHeaderImZeros,
  kHeaderIm,
  kHeaderTooLong,
  kHeaderStartAfterToday,
  kRecordType,
  kNoDetailLines,
  kRpsType,
  kSituation,
  kDateOutsidePeriod,
  kIssRetained,
  kBuyerNotZero,
  kBuyerIndicator,
  kDuplicateRps,
  kResentWithChanges,
  kServiceCodeTooHigh,
  kResentCancelled,
  kResentUnchanged,
  kRate,
  kRpsNumber,
  kCnpjCheckDigits,
  kServicesValue,
  kDeductionsAboveValue,
  kDeductionsValue,
  kServiceCodeMissing,
  kRetentionWithoutBuyer,
  kIssueDateInvalid,
  kIssueDateAfterToday,
  kIssueDateTooEarly,
  kRpsNumberMissing,
  kDescriptionMissing,
  kServiceCode,
  kCpfCheckDigits,
  kDescriptionTooLong,
  kMeiBarred,
  kBuyerNumber,
  kDeductionsOnCoupon,
  kIntermediaryAfterCoupon,
  kRetentionByIntermediary,
  kTrailerCount,
  kTrailerServices,
  kTrailerDeductions,
  kNoTrailer,
  kTrailerWithoutLineEnd,
  kLinesAfterTrailer,
  kTrailerCountInvalid,
  kTrailerServicesInvalid,
  kTrailerDeductionsInvalid,
  kTrailerTooLong,
  kCancelOutsideCancellation,
  kNotCancelInCancellation,
  kReissueByEmission,
  kReissueOfUnsent,
  kRetentionByPerson,
  kReissueUnchanged,
  kSimplesBarred,
  kFileTooLarge,
  kControlByte,
  kNoIsoCharacter,
  kLineNotChecked,
};

// Collects the findings of one file: counts every one, keeps the first, hands each to the
// handler. Findings are made at the current line unless another is named.
class RpsReporter {
 public:
  explicit RpsReporter(RpsFindingHandler onFinding) : onFinding_(std::move(onFinding)) {}

  void SetLine(std::int64_t line) { line_ = line; }
  std::int64_t Line() const { return line_; }

  void Report(Rule rule, const std::string& detail = {}) { ReportAt(line_, rule, detail); }
  // `statedIn`, static text, replaces the table's for a rule whose source is given with it.
  void ReportAt(std::int64_t line, Rule rule, const std::string& detail = {},
                std::string_view statedIn = {});

  RpsCheckReport Take() { return std::move(report_); }

 private:
  const RpsFindingHandler onFinding_;
  RpsCheckReport report_;
  std::int64_t line_ = 0;
};

// The earliest date the prefeitura takes in a batch.
constexpr int kEarliestDate = 20060601;
constexpr std::int64_t kAmountLimit = 1'000'000'000'000'000;  // 15 digits

// Record layout 001.
constexpr std::size_t kHeaderLength = Layout<rps::Header>::kLength;
constexpr std::size_t kTrailerLength = Layout<rps::Trailer>::kLength;
constexpr std::size_t kDescriptionPos = Position(rps::Coupon::kDescription);
constexpr std::size_t kSituationPos = Position(rps::Coupon::kSituation);

// Manual 2.1: "no máximo 10 MB (10240 Kbytes)".
constexpr std::uint64_t kLargestFile = std::uint64_t{10240} * 1024;

// The part of a line the check keeps. No record of the layout comes near it (the longest, type 2,
// is 440 positions and a description of 1000 characters the manual recommends, printed in a box
// of 95 by 24); a longer line is judged on its first kKeptLineBytes bytes and its length.
constexpr std::size_t kKeptLineBytes = std::size_t{64} << 10;

// The text at a 1-based position, cut by the line's end.
inline std::string_view At(std::string_view line, std::size_t position, std::size_t width) {
  if (position > line.size()) return {};
  const std::size_t start = position - 1;
  return {line.data() + start, std::min(width, line.size() - start)};
}

inline char CharAt(std::string_view line, std::size_t position) {
  return position <= line.size() ? line[position - 1] : '\0';
}

constexpr std::int64_t kNotANumber = -1;

// The value of a numeric field, which is whole only when every one of its `Width` characters
// is a digit; kNotANumber otherwise.
template <std::size_t Width>
std::int64_t NumberValue(std::string_view field) {
  std::int64_t value = 0;
  return field.size() == Width && ReadFixedDigits<Width>(field.data(), value) ? value : kNotANumber;
}

// An AAAAMMDD field as the number AAAAMMDD, or 0 when it is no calendar date.
int DateValue(std::string_view field);
int DateValue(std::chrono::year_month_day date);
std::string DateText(int value);

// File bytes quoted in a message: anything but printable ASCII shows as "?".
std::string Quoted(std::string_view bytes);

std::string Plural(std::int64_t count, const char* one, const char* many);

// The values of `N` characters already known to be digits.
template <std::size_t N>
std::array<int, N> DigitValues(std::string_view digits) {
  std::array<int, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = digits[i] - '0';
  return values;
}

}  // namespace vizod
