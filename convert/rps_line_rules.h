#pragma once

// The rules that look at one line of an RPS batch on its own: the fields of the header, of an
// RPS-C line and of the trailer, and the bytes any line may hold.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "convert/rps_rules.h"

namespace vizod {

// What the file rules need of an RPS-C line.
struct CouponLineFacts {
  bool hasKey = false;  // the number is 12 digits and not zero
  std::string_view series;
  std::int64_t number = 0;
  std::int64_t services = kNotANumber;
  std::int64_t deductions = kNotANumber;
};

// The trailer's stated fields, kNotANumber where one is not all digits.
struct TrailerFields {
  std::int64_t count = kNotANumber;
  std::int64_t services = kNotANumber;
  std::int64_t deductions = kNotANumber;
  std::string_view servicesField;
  std::string_view deductionsField;
};

// Each Check takes the line as kept (at most kKeptLineBytes) and its whole length.
class RpsLineRules {
 public:
  RpsLineRules(const RpsCheckOptions& options, RpsReporter& reporter);

  void CheckCharacters(std::string_view line);
  void CheckHeader(std::string_view line, std::uint64_t length);
  CouponLineFacts CheckCouponLine(std::string_view line, std::uint64_t length);
  TrailerFields CheckTrailer(std::string_view line, std::uint64_t length);

 private:
  struct BuyerVerdict {
    std::optional<Rule> rule;
    bool quoted = false;  // the number holds other characters than digits
  };

  int CheckHeaderDate(std::string_view field, Rule invalid, Rule tooEarly, Rule afterToday);
  void CheckRpsKey(std::string_view series, std::string_view numberField, CouponLineFacts& facts);
  void CheckIssueDate(std::string_view field);
  void CheckSituation(char situation);
  void CheckAmounts(std::string_view servicesField, std::string_view deductionsField,
                    CouponLineFacts& facts);
  void CheckServiceCode(std::string_view field);
  void CheckBuyer(char retained, char indicator, std::string_view number);
  BuyerVerdict JudgeBuyer(char indicator, std::string_view number);
  void Report(Rule rule, std::string detail = {}) { reporter_.Report(rule, std::move(detail)); }

  // A field of the last line, kept to tell whether the next line repeats it: the lines of a
  // coupon share some. `Width` is the field's width; a field cut by the line's end is shorter.
  template <std::size_t Width>
  class RememberedField {
   public:
    bool Holds(std::string_view field) const {
      if (field.size() != size_) return false;
      // The full width, the usual case, compares in a few whole words.
      if (size_ == Width) return std::memcmp(chars_.data(), field.data(), Width) == 0;
      return field == std::string_view(chars_.data(), size_);
    }

    void Keep(std::string_view field) { size_ = field.copy(chars_.data(), Width); }

   private:
    std::array<char, Width> chars_{};
    std::size_t size_ = 0;
  };

  const int today_;
  const RpsFunction function_;
  const std::optional<RegimeBar> regimeBar_;
  RpsReporter& reporter_;
  int periodStart_ = 0;
  int periodEnd_ = 0;
  RememberedField<8> lastDateField_;
  int lastDate_ = 0;
  char lastIndicator_ = 0;
  RememberedField<14> lastBuyer_;
  BuyerVerdict lastVerdict_;
};

}  // namespace vizod
