#pragma once

// The rules that look at an RPS batch as a whole: where the header and the trailer stand, the
// trailer's count and totals, RPS keys used twice, the file's size and its last line end.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/rps_cross_check.h"
#include "convert/rps_key.h"
#include "convert/rps_line_rules.h"
#include "convert/rps_rules.h"

namespace vizod {

class RpsFileRules {
 public:
  // `across`, when given, is told this file's keys and compares them with earlier files'.
  RpsFileRules(const RpsCheckOptions& options, RpsFindingHandler onFinding, RpsCrossCheck* across);

  // `line` is the line as kept, without its CR LF, at most kKeptLineBytes of its `length`
  // bytes; `endsWithCrLf` is false only for a last line cut by the file's end.
  void TakeLine(std::string_view line, std::uint64_t length, bool endsWithCrLf);
  RpsCheckReport Finish();

  std::uint64_t Bytes() const { return bytes_; }

 private:
  // A running sum of 15-digit amounts that stays exact up to the trailer's limit and then only
  // remembers that it passed it.
  class AmountSum {
   public:
    void Add(std::int64_t amount) {
      if (amount == kNotANumber) {
        known_ = false;
      } else if (known_) {
        sum_ = sum_ + amount >= kAmountLimit ? kAmountLimit : sum_ + amount;
      }
    }
    bool Known() const { return known_; }
    bool Matches(std::int64_t stated) const { return sum_ == stated; }
    std::string Text() const {
      return sum_ >= kAmountLimit ? "mais de 15 algarismos" : std::to_string(sum_);
    }

   private:
    std::int64_t sum_ = 0;
    bool known_ = true;
  };

  void TakeCouponLine(std::string_view line, std::uint64_t length);
  void TakeTrailer(std::string_view line, std::uint64_t length, bool endsWithCrLf);
  void CompareSum(std::int64_t stated, Rule differs, const AmountSum& sum);

  RpsReporter reporter_;
  RpsLineRules lineRules_;
  RpsCrossCheck* const across_;
  std::uint64_t bytes_ = 0;
  std::int64_t lineNumber_ = 0;
  std::int64_t detailLines_ = 0;
  AmountSum servicesTotal_;
  AmountSum deductionsTotal_;
  RpsKeySet keys_;
  char lastDetailType_ = 0;  // '2' or '3', of the last RPS line
  bool afterTrailer_ = false;
  bool reportedAfterTrailer_ = false;
};

}  // namespace vizod
