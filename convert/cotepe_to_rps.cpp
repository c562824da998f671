#include "convert/cotepe_to_rps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/cotepe_reader.h"
#include "convert/coupon_table.h"
#include "convert/discount.h"
#include "convert/field_helpers.h"
#include "convert/number_text.h"

namespace vizod {

namespace {

// E01 positions (1-based) and widths.
constexpr std::size_t kInitialDatePos = 128, kFinalDatePos = 136, kDateWidth = 8;

// E15 positions (1-based) and widths.
constexpr std::size_t kItemCooPos = 47, kItemCooWidth = 6;
constexpr std::size_t kCcfPos = 53, kCcfWidth = 6;
constexpr std::size_t kItemNumberPos = 59, kItemNumberWidth = 3;
constexpr std::size_t kProductPos = 62, kProductWidth = 14;
constexpr std::size_t kDescriptionPos = 76, kDescriptionWidth = 100;
constexpr std::size_t kNetTotalPos = 210, kNetTotalWidth = 14;
constexpr std::size_t kTotaliserPos = 224, kTotaliserWidth = 7;
constexpr std::size_t kItemCancelPos = 231;

// The largest amount that the RPS file's 15-digit fields hold, and the largest line count of its
// 7-digit field.
constexpr long double kMaxAmount = 999'999'999'999'999.0L;
constexpr std::int64_t kMaxLineCount = 9'999'999;

constexpr std::size_t kSeriesWidth = 5;
constexpr std::string_view kZeroAmount = "000000000000000";
constexpr std::string_view kNoBuyer = "300000000000000";
// Windows-1252, as every byte of the file: "Servi\xE7o " is "Serviço ".
constexpr std::string_view kDescriptionForBlank = "Servi\xE7o ";

bool IsServiceItem(std::string_view totaliser) {
  if (totaliser.size() >= 3 && totaliser[2] == 'S') return true;
  const std::string_view kind = totaliser.substr(0, 2);
  return kind == "IS" || kind == "FS" || kind == "NS";
}

// One RPS line being made, in a buffer that the longest line fits: no allocation per line.
class LineBuffer {
 public:
  void Clear() { size_ = 0; }
  std::string_view View() const { return {chars_, size_}; }

  void Add(char c) {
    MakeRoom(1);
    chars_[size_++] = c;
  }

  void Add(std::string_view text) {
    const std::size_t count = text.size();
    if (count == 0) return;  // a field past the line's end has no bytes to copy, nor an address
    MakeRoom(count);
    char* to = chars_ + size_;
    const char* from = text.data();
    // Most fields are short: two overlapping copies of fixed size cost less than a call.
    if (count >= 8 && count <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4 && count < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
      std::memcpy(to, from, count);
    }
    size_ += count;
  }

  void AddRepeated(char c, std::size_t count) {
    MakeRoom(count);
    std::memset(chars_ + size_, c, count);
    size_ += count;
  }

  // The value's digits with zeros in front up to `width`; never cut.
  void AddZeroPadded(std::int64_t value, std::size_t width) {
    char digits[24];
    char* first = digits + sizeof digits;
    do {
      *--first = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
    if (count < width) AddRepeated('0', width - count);
    Add(std::string_view(first, count));
  }

  // What ZeroPadLeft gives, without a text of its own.
  void AddZeroPaddedField(std::string_view field, std::size_t width) {
    const std::string_view trimmed = TrimmedView(field);
    if (trimmed.size() < width) AddRepeated('0', width - trimmed.size());
    Add(trimmed);
  }

 private:
  // Every field has a bounded width, so a line that would not fit is a fault of this program.
  void MakeRoom(std::size_t count) const {
    if (count > sizeof chars_ - size_)
      throw UserError("Erro interno: linha do arquivo RPS longa demais");
  }

  char chars_[512];
  std::size_t size_ = 0;
};

bool EightSpaces(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word == 0x2020202020202020ULL;
}

std::string LineText(std::int64_t lineNumber) {
  return std::to_string(lineNumber);
}

// An item's net total, read as a decimal for its discount share and as a whole number for its
// value. Nearly every field is plain digits, which both readings give alike: it is read once.
class NetTotal {
 public:
  explicit NetTotal(std::string_view field)
      : field_(field),
        plain_(field.size() == kNetTotalWidth &&
               ReadFixedDigits<kNetTotalWidth>(field.data(), value_)) {}

  long double AsDecimal() const {
    return plain_ ? static_cast<long double>(value_) : StrToFloat(field_);
  }
  long double AsInteger() const {
    return plain_ && value_ <= INT32_MAX ? static_cast<long double>(value_) : StrToInt(field_);
  }

 private:
  std::string_view field_;
  std::int64_t value_ = 0;
  bool plain_;
};

// Writes the RPS batch file from the COTEPE records, one line at a time.
class RpsBatch {
 public:
  RpsBatch(std::string_view im, bool discountEnabled, WholeFileWriter& out,
           std::chrono::year_month_day today)
      : imField_(ZeroPadLeft(im, 8).substr(0, 8)),
        discountEnabled_(discountEnabled),
        out_(out),
        checker_(today) {}

  void Take(std::string_view line, std::int64_t lineNumber) {
    const std::string_view type = RecordType(line);
    if (type == "E01") {
      WriteHeader(line);
    } else if (type == "E14") {
      coupons_.Add(MakeCoupon(line, discountEnabled_));
      ++outcome_.coupons;
    } else if (type == "E15") {
      WriteServiceItem(line, lineNumber);
    }
  }

  // Writes the trailer and gives what the batch holds.
  ConversionOutcome Finish() {
    WriteTrailer();
    outcome_.detailLines = lineCount_;
    outcome_.servicesTotal = servicesTotal_;
    outcome_.check = checker_.Finish();
    return std::move(outcome_);
  }

 private:
  void WriteTrailer() {
    if (lineCount_ > kMaxLineCount) {
      throw UserError("Número de linhas de detalhe (" + std::to_string(lineCount_) +
                      ") não cabe no campo de 7 dígitos do arquivo RPS");
    }
    line_.Clear();
    line_.Add('9');
    line_.AddZeroPadded(lineCount_, 7);
    line_.AddZeroPadded(servicesTotal_, 15);
    line_.Add(kZeroAmount);  // the deductions total: no line carries any
    EmitLine();
  }

  void WriteHeader(std::string_view e01) {
    const std::string_view start = Field(e01, kInitialDatePos, kDateWidth);
    const std::string_view end = Field(e01, kFinalDatePos, kDateWidth);
    if (!headerWritten_) {
      outcome_.periodStart = start;
      outcome_.periodEnd = end;
      headerWritten_ = true;
    }
    line_.Clear();
    line_.Add("1001");
    line_.Add(imField_);
    line_.Add(start);
    line_.Add(end);
    EmitLine();
  }

  // Every line goes to the file and, without its CR LF, to the check: the check sees exactly the
  // lines of the file without reading it again.
  void EmitLine() {
    checker_.TakeLine(line_.View());
    line_.Add("\r\n");
    out_.Write(line_.View());
  }

  void WriteServiceItem(std::string_view e15, std::int64_t lineNumber) {
    double share = 0;
    const std::string_view totaliser = Field(e15, kTotaliserPos, kTotaliserWidth);
    if (!IsServiceItem(totaliser)) return;

    const std::string_view coo = Field(e15, kItemCooPos, kItemCooWidth);
    // The items of a coupon follow one another: their COO is looked up once.
    if (!cooSeen_ || coo != previousCoo_) {
      runningDiscount_ = 0;
      previousCoo_ = coo;
      firstRowOfCoo_ = coupons_.FirstWithCoo(coo);
      cooSeen_ = true;
    }

    const NetTotal netTotal(Field(e15, kNetTotalPos, kNetTotalWidth));
    std::uint32_t row = firstRowOfCoo_;
    if (row == CouponTable::kNoRow) {
      throw UserError("Item de serviço sem cupom: COO " + std::string(coo) + " na linha " +
                      LineText(lineNumber));
    }
    // Every coupon with the item's COO acts in turn, as the printer's records may repeat a COO.
    for (; row != CouponTable::kNoRow; row = coupons_.NextWithSameCoo(row)) {
      TakeCoupon(coupons_.Row(row), netTotal, share);
    }

    const bool cancelled = cancelFlag_ == "S" || Field(e15, kItemCancelPos, 1) == "S";
    std::int64_t servicesValue = 0;
    if (!cancelled) {
      servicesValue = FitAmount(netTotal.AsInteger() - share, "Valor dos serviços", lineNumber);
      servicesTotal_ = FitTotal(servicesTotal_ + servicesValue, "Total dos serviços", lineNumber);
    }
    // The product code's digits 10 to 14 once padded to 14.
    char serviceCodeChars[kProductWidth];
    const std::string_view product = TrimmedView(Field(e15, kProductPos, kProductWidth));
    std::fill_n(serviceCodeChars, kProductWidth - product.size(), '0');
    product.copy(serviceCodeChars + kProductWidth - product.size(), product.size());
    const std::string_view serviceCode(serviceCodeChars + 9, 5);

    line_.Clear();
    line_.Add("3RPS-C");
    AppendSeries(Field(e15, kItemNumberPos, kItemNumberWidth));
    line_.AddZeroPaddedField(Field(e15, kCcfPos, kCcfWidth), 12);
    line_.Add(issueDate_);
    line_.Add(cancelled ? 'C' : 'T');
    line_.AddZeroPadded(servicesValue, 15);
    // A coupon's discount is already off the services value and is no legal deduction of the
    // tax base, and São Paulo refuses any deduction on a coupon line.
    line_.Add(kZeroAmount);
    line_.Add(serviceCode);
    line_.AddZeroPaddedField(Field(totaliser, 4, 4), 4);  // a cut totaliser gives 0000
    line_.Add('2');
    AppendBuyer();
    AppendDescription(Field(e15, kDescriptionPos, kDescriptionWidth), serviceCode);
    EmitLine();
    ++lineCount_;
  }

  // The item number is unique within its coupon and the RPS number is the coupon's CCF, so
  // series and number together name one RPS even when a coupon has several service items.
  void AppendSeries(std::string_view itemNumber) {
    line_.Add(itemNumber);
    line_.AddRepeated(' ', kSeriesWidth - itemNumber.size());
  }

  // A number whose check digits fail goes out as "not informed": the prefeitura refuses the
  // whole batch for an indicator other than 1, 2 or 3.
  void AppendBuyer() {
    // The items of a coupon share its buyer: the number is classified once.
    if (buyer_ != classifiedBuyer_) {
      buyerIndicator_ = buyer_.empty() ? kTaxpayerNone : ClassifyTaxpayerNumber(buyer_);
      classifiedBuyer_ = buyer_;
    }
    const int indicator = buyerIndicator_;
    if (indicator == kTaxpayerNone || indicator == kTaxpayerInvalid) {
      line_.Add(kNoBuyer);
      return;
    }
    line_.Add(static_cast<char>('0' + indicator));
    // A number shorter than its field would move the description; zeros keep it in place.
    line_.AddZeroPaddedField(buyer_, 14);
  }

  // The description is mandatory: an item without one is named by its service code.
  void AppendDescription(std::string_view description, std::string_view serviceCode) {
    // Descriptions are mostly padding: it is skipped eight spaces at a time.
    std::size_t end = description.size();
    while (end >= 8 && EightSpaces(description.data() + end - 8)) end -= 8;
    while (end > 0 && IsBlank(description[end - 1])) --end;
    if (end > 0) {
      line_.Add(description.substr(0, end));
      return;
    }
    line_.Add(kDescriptionForBlank);
    line_.Add(serviceCode);
  }

  void TakeCoupon(const Coupon& coupon, const NetTotal& itemNetTotal, double& share) {
    buyer_ = TrimmedView(coupon.buyerNumber.view());
    issueDate_ = coupon.issueDate.view();
    cancelFlag_ = coupon.cancelFlag.view();
    if (coupon.discountRate > 0) {
      const long double netTotal = itemNetTotal.AsDecimal();
      share = ItemShare(netTotal, coupon.discountRate);
      const long double rest =
          coupon.discountValue - (static_cast<long double>(runningDiscount_) + share);
      // The centavo that truncation left over goes to this item, unless the item's own value
      // cannot take it without going below zero.
      if (rest == 1 && share + 1 <= netTotal) share += 1;
      runningDiscount_ += share;
    }
  }

  static std::int64_t FitAmount(long double amount, const char* what, std::int64_t lineNumber) {
    if (!(amount >= 0 && amount <= kMaxAmount)) {
      throw UserError(std::string(what) + " não cabe no campo de 15 dígitos do arquivo RPS (" +
                      FloatToStr(amount) + ") na linha " + LineText(lineNumber));
    }
    return WholePartBelow2To52(amount);  // the field's 15 digits stay below 2^50
  }

  static std::int64_t FitTotal(std::int64_t total, const char* what, std::int64_t lineNumber) {
    if (total > static_cast<std::int64_t>(kMaxAmount)) {
      throw UserError(std::string(what) +
                      " não cabe no campo de 15 dígitos do arquivo RPS a partir da linha " +
                      LineText(lineNumber));
    }
    return total;
  }

  const std::string imField_;
  const bool discountEnabled_;
  WholeFileWriter& out_;
  CouponTable coupons_;

  std::string previousCoo_;
  bool cooSeen_ = false;
  std::uint32_t firstRowOfCoo_ = CouponTable::kNoRow;
  double runningDiscount_ = 0;
  // Views into the coupon table, whose rows stay where they are.
  std::string_view buyer_;
  std::string classifiedBuyer_;  // no buyer, which needs no classifying
  int buyerIndicator_ = kTaxpayerNone;
  std::string_view issueDate_;
  std::string_view cancelFlag_;
  std::int64_t servicesTotal_ = 0;
  std::int64_t lineCount_ = 0;
  LineBuffer line_;
  RpsChecker checker_;
  ConversionOutcome outcome_;
  bool headerWritten_ = false;
};

// Renaming the finished batch over its own input would destroy the COTEPE file.
void RefuseToReplaceTheInput(const std::string& cotepePath, const std::string& rpsPath) {
  std::error_code ignored;
  if (std::filesystem::equivalent(cotepePath, rpsPath, ignored)) {
    throw FileError("O arquivo RPS " + rpsPath + " é o próprio arquivo COTEPE");
  }
}

}  // namespace

ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, bool discountEnabled,
                                     std::chrono::year_month_day today) {
  CotepeReader reader(cotepePath);
  RefuseToReplaceTheInput(cotepePath, rpsPath);
  WholeFileWriter out(rpsPath);
  RpsBatch batch(im, discountEnabled, out, today);
  std::string_view line;
  while (reader.NextLine(line)) batch.Take(line, reader.LineNumber());
  ConversionOutcome outcome = batch.Finish();
  out.Commit();
  return outcome;
}

}  // namespace vizod
