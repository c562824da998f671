#include "convert/cotepe_to_rps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/cotepe_reader.h"
#include "convert/coupon_table.h"
#include "convert/discount.h"
#include "convert/field_helpers.h"
#include "convert/number_text.h"
#include "formats/cotepe.h"
#include "formats/rps.h"

namespace vizod {

namespace {

using cotepe::E01;
using cotepe::E14;
using cotepe::E15;
using CouponLine = rps::Coupon;

// The largest amount that the RPS file's amount fields hold, and the largest line count of its
// trailer.
constexpr long double kMaxAmount = LargestValue(CouponLine::kServicesValue);
constexpr auto kMaxLineCount = static_cast<std::int64_t>(LargestValue(rps::Trailer::kDetailCount));
static_assert(LargestValue(rps::Trailer::kServicesTotal) ==
              LargestValue(CouponLine::kServicesValue));

constexpr std::string_view kLineEnd = "\r\n";
// A trailer line, with its CR LF.
constexpr std::uint64_t kTrailerBytes = Layout<rps::Trailer>::kLength + kLineEnd.size();
constexpr std::size_t kMaxPrinters = 255;

// The series is the printer's number in the shop, then the item's number.
constexpr std::size_t kSeriesPrinterDigits = 2;
constexpr std::size_t kSeriesItemDigits = Width(CouponLine::kSeries) - kSeriesPrinterDigits;
// No retention: the buyer of a coupon does not hold back the tax.
constexpr char kNotRetained = '2';
// The service code is the last digits of the product code padded to its width.
constexpr std::size_t kProductWidth = Width(E15::kProductCode);
constexpr std::size_t kServiceCodeWidth = Width(CouponLine::kServiceCode);
// Windows-1252, as every byte of the file: "Servi\xE7o " is "Serviço ".
constexpr std::string_view kDescriptionForBlank = "Servi\xE7o ";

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
        plain_(field.size() == Width(E15::kNetTotal) &&
               ReadFixedDigits<Width(E15::kNetTotal)>(field.data(), value_)) {}

  long double AsDecimal() const {
    return plain_ ? static_cast<long double>(value_) : StrToFloat(field_);
  }
  long double AsInteger() const {
    return static_cast<long double>(plain_ ? value_ : StrToInt64(field_));
  }

 private:
  std::string_view field_;
  std::int64_t value_ = 0;
  bool plain_;
};

// One file of the batch being made. Its bytes go to the output as they are made; only its counts
// stay.
struct BatchPart {
  explicit BatchPart(std::chrono::year_month_day today) : checker(today) {}
  std::uint64_t bytes = 0;
  std::int64_t detailLines = 0;
  std::int64_t servicesTotal = 0;
  RpsChecker checker;
};

// Where the files of a batch go, as they are made: all of them, or none when the conversion
// fails.
class BatchOutput {
 public:
  virtual ~BatchOutput() = default;
  // A new file begins, named `path` until Rename names it otherwise.
  virtual void Begin(const std::string& path) = 0;
  // Bytes of the file begun last.
  virtual void Write(std::string_view bytes) = 0;
  // The file begun last is whole.
  virtual void End() = 0;
  // The file begun `index`-th (from 0) is to be named `path`.
  virtual void Rename(std::size_t index, const std::string& path) = 0;
  virtual void CommitAll() = 0;
};

// Each file to its temporary file as it is made, renamed over its target with the others at the
// end.
class FilesOutput final : public BatchOutput {
 public:
  FilesOutput(std::string cotepePath, std::string rpsPath)
      : cotepePath_(std::move(cotepePath)), rpsPath_(std::move(rpsPath)) {}

  void Begin(const std::string& path) override {
    RefuseToReplaceTheInput(path);
    written_.push_back(path);
    writers_.push_back(std::make_unique<WholeFileWriter>(path));
  }

  void Write(std::string_view bytes) override { writers_.back()->Write(bytes); }

  void End() override { writers_.back()->FinishInBackground(); }

  void Rename(std::size_t index, const std::string& path) override {
    RefuseToReplaceTheInput(path);
    writers_[index]->Retarget(path);
    written_[index] = path;
  }

  void CommitAll() override {
    for (const auto& writer : writers_) writer->Commit();
    RemoveLeftoversOfAnEarlierSplit(rpsPath_, written_);
  }

 private:
  // Renaming the finished batch over its own input would destroy the COTEPE file.
  void RefuseToReplaceTheInput(const std::string& rpsPath) const {
    std::error_code ignored;
    if (std::filesystem::equivalent(PathFromUtf8(cotepePath_), PathFromUtf8(rpsPath), ignored)) {
      throw FileError("O arquivo RPS " + rpsPath + " é o próprio arquivo COTEPE");
    }
  }

  std::string cotepePath_;
  std::string rpsPath_;
  std::vector<std::string> written_;
  std::vector<std::unique_ptr<WholeFileWriter>> writers_;
};

// The files' bytes kept, or only looked at, for a caller that writes nothing to disk.
class MemoryOutput final : public BatchOutput {
 public:
  explicit MemoryOutput(std::vector<std::string>* files) : files_(files) {}
  void Begin(const std::string& /*path*/) override {
    if (files_ != nullptr) files_->emplace_back();
  }
  void Write(std::string_view bytes) override {
    if (files_ != nullptr) files_->back().append(bytes);
  }
  void End() override {}
  void Rename(std::size_t /*index*/, const std::string& /*path*/) override {}
  void CommitAll() override {}

 private:
  std::vector<std::string>* files_;
};

// One printer of the file, named by an E01 record.
struct Printer {
  std::string serial;
  std::string sequenceNumber;  // two digits, its number in the shop
};

std::string CouponName(const Coupon& coupon) {
  return "cupom COO " + std::string(coupon.coo.view()) + ", CCF " + std::string(coupon.ccf.view());
}

// Writes the RPS batch from the COTEPE records. The lines of one coupon are gathered and go
// into one file together; a file that would grow beyond the limit is closed with its trailer and
// the next one begins with the header.
class RpsBatch {
 public:
  RpsBatch(std::string_view im, const ConversionOptions& options, std::string rpsPath,
           BatchOutput& output)
      : imField_(CheckedImField(im)),
        options_(options),
        rpsPath_(std::move(rpsPath)),
        output_(output) {}

  void Take(std::string_view line, std::int64_t lineNumber) {
    const std::string_view type = RecordType(line);
    if (type == RecordTypeOf<E01>()) {
      TakePrinter(line);
    } else if (type == RecordTypeOf<E14>()) {
      TakeCoupon(line);
    } else if (type == RecordTypeOf<E15>()) {
      WriteServiceItem(line, lineNumber);
    }
  }

  // A batch of lines made before (a re-issue, a cancellation): each line is a coupon of its own.
  void TakePeriod(std::string_view start, std::string_view end) {
    outcome_.periodStart = start;
    outcome_.periodEnd = end;
    headerKnown_ = true;
  }
  void TakeMadeLine(std::string_view line) {
    couponLines_.append(line).append(kLineEnd);
    couponLineSizes_.push_back(line.size());
    std::int64_t services = 0;
    if (line.size() >= 47 && ReadDigits(line.substr(32, 15), services)) couponServices_ = services;
    FlushCoupon();
  }

  // Ends the last file and commits every file; gives what the batch holds.
  ConversionOutcome Finish() {
    FlushCoupon();
    FinishPart();
    for (const RpsFileWritten& file : outcome_.files) {
      outcome_.detailLines += file.detailLines;
      outcome_.servicesTotal += file.servicesTotal;
      AddReport(outcome_.check, file.check);
    }
    if (options_.abandonBeforeCommit && options_.abandonBeforeCommit()) {
      outcome_.abandoned = true;
      return std::move(outcome_);
    }
    if (options_.omitEmptyBatch && outcome_.detailLines == 0) {
      outcome_.files.clear();
      outcome_.emptyBatchOmitted = true;
      return std::move(outcome_);
    }
    output_.CommitAll();
    return std::move(outcome_);
  }

 private:
  static std::string CheckedImField(std::string_view im) {
    const ImField field = ImForHeader(im);
    switch (field.problem) {
      case ImProblem::kNone:
        return field.digits;
      case ImProblem::kAllZeros:
        throw UserError("A inscrição municipal (IM) " + std::string(im) +
                        " é feita só de zeros; corrija o cadastro da impressora ou a opção --im");
      case ImProblem::kTooManyDigits:
        throw UserError("A inscrição municipal (IM) " + std::string(im) +
                        " tem mais de 8 dígitos, fora os zeros à esquerda; corrija o cadastro da "
                        "impressora ou a opção --im");
      case ImProblem::kEmpty:
      case ImProblem::kNotDigits:
        break;
    }
    throw UserError("A inscrição municipal (IM) \"" + std::string(im) +
                    "\" não é válida: são até 8 dígitos, separados só por \".\", \"-\" ou "
                    "\"/\"; corrija o cadastro da impressora ou a opção --im");
  }

  // Merges a file's check into the batch's: counts add up, findings keep the first ones.
  static void AddReport(RpsCheckReport& total, const RpsCheckReport& part) {
    total.errors += part.errors;
    total.alerts += part.alerts;
    total.notChecked += part.notChecked;
    for (const RpsFinding& finding : part.findings) {
      if (total.findings.size() >= RpsCheckReport::kKeptFindings) break;
      total.findings.push_back(finding);
    }
  }

  void TakePrinter(std::string_view e01) {
    if (!headerKnown_) {
      outcome_.periodStart = Get(e01, E01::kInitialDate);
      outcome_.periodEnd = Get(e01, E01::kFinalDate);
      headerKnown_ = true;
    }
    const std::string serial(Get(e01, E01::kSerial));
    const std::string_view number = TrimmedView(Get(e01, E01::kSequence));
    std::int64_t value = 0;
    if (!ReadDigits(number, value) || value < 1 || value > 99) {
      throw UserError("O número de ordem da impressora " + Trim(serial) +
                      " no estabelecimento (registro E01, \"" + std::string(number) +
                      "\") deve ir de 1 a 99: é ele que distingue as RPS de cada impressora da "
                      "loja; corrija o cadastro da impressora");
    }
    if (PrinterOf(serial) != kNoPrinter) return;
    if (printers_.size() >= kMaxPrinters) throw UserError("Impressoras demais no arquivo COTEPE");
    if (options_.printerNumber) {
      value = options_.printerNumber(TrimmedView(serial), static_cast<int>(value));
      if (value < 1 || value > 99) {
        throw UserError("A loja não tem número livre para a impressora " + Trim(serial) +
                        ": os números de 1 a 99 já são de outras impressoras");
      }
    }
    printers_.push_back(
        Printer{serial, std::string(value < 10 ? "0" : "") + std::to_string(value)});
  }

  static constexpr std::uint8_t kNoPrinter = 255;

  std::uint8_t PrinterOf(std::string_view serial) const {
    for (std::size_t i = 0; i < printers_.size(); ++i) {
      if (printers_[i].serial == serial) return static_cast<std::uint8_t>(i);
    }
    return kNoPrinter;
  }

  void TakeCoupon(std::string_view e14) {
    Coupon coupon = MakeCoupon(e14, options_.discountEnabled);
    coupon.printer = PrinterOf(Get(e14, E14::kSerial));
    std::int64_t user = 0;
    coupon.user =
        ReadDigits(Get(e14, E14::kUser), user) && user <= 99 ? static_cast<std::uint8_t>(user) : 0;
    if (!coupons_.Add(coupon)) {
      throw UserError(
          "O arquivo COTEPE tem dois cupons da mesma impressora com o mesmo COO e o "
          "mesmo CCF (" +
          CouponName(coupon) +
          "): as memórias da impressora estão inconsistentes; nenhum arquivo RPS foi "
          "gravado");
    }
    ++outcome_.coupons;
  }

  // The items of a coupon follow one another: the coupon is looked up once for all of them.
  const Coupon& CouponOfItem(std::string_view e15, std::int64_t lineNumber) {
    const bool whole = e15.size() >= kItemKeyEnd;
    if (coupon_ != nullptr && whole && itemKeyKept_ &&
        std::memcmp(e15.data() + kItemKeyStart, itemKey_, sizeof itemKey_) == 0) {
      return *coupon_;
    }
    const std::string_view serial = Get(e15, E15::kSerial);
    const std::string_view coo = Get(e15, E15::kCoo);
    const std::string_view ccf = Get(e15, E15::kCcf);
    const std::uint8_t printer = PrinterOf(serial);
    if (printer == kNoPrinter) {
      throw UserError("Item de serviço de uma impressora sem registro E01 (COO " +
                      std::string(coo) + ") na linha " + LineText(lineNumber));
    }
    // Items come in the order of their coupons: the row after the last one found is tried first.
    std::uint32_t row = itemRow_ + 1;
    if (row >= coupons_.Size() || !IsCoupon(coupons_.Row(row), printer, coo, ccf)) {
      row = coupons_.Find(printer, coo, ccf);
    }
    if (row == CouponTable::kNoRow) {
      throw UserError("Item de serviço sem cupom: COO " + std::string(coo) + ", CCF " +
                      std::string(ccf) + " na linha " + LineText(lineNumber));
    }
    itemKeyKept_ = whole;
    if (whole) std::memcpy(itemKey_, e15.data() + kItemKeyStart, sizeof itemKey_);
    itemRow_ = row;
    return coupons_.Row(row);
  }

  // What CouponTable::Find matches: the printer and the exact COO and CCF.
  static bool IsCoupon(const Coupon& coupon, std::uint8_t printer, std::string_view coo,
                       std::string_view ccf) {
    return coupon.printer == printer && coupon.coo.view() == coo && coupon.ccf.view() == ccf;
  }

  void WriteServiceItem(std::string_view e15, std::int64_t lineNumber) {
    const std::string_view totaliser = Get(e15, E15::kTotaliser);
    if (!cotepe::IsServiceTotaliser(totaliser)) return;

    const Coupon& coupon = CouponOfItem(e15, lineNumber);
    // A new coupon ends the previous one's lines.
    if (&coupon != coupon_) {
      FlushCoupon();
      StartCoupon(coupon);
    }

    const NetTotal netTotal(Get(e15, E15::kNetTotal));
    // A cancelled item's share counts all the same: the coupon's later items see a smaller rest.
    const double share = ShareOf(coupon, netTotal);

    const bool wholeCoupon = coupon.cancelFlag.view() == "S";
    const bool cancelled = wholeCoupon || Get(e15, E15::kCancel) == "S";
    std::int64_t servicesValue = 0;
    if (!cancelled) {
      servicesValue = FitAmount(netTotal.AsInteger() - share, "Valor dos serviços", lineNumber);
    }
    // The product code's last digits once padded to its width.
    char serviceCodeChars[kProductWidth];
    const std::string_view product = TrimmedView(Get(e15, E15::kProductCode));
    std::fill_n(serviceCodeChars, kProductWidth - product.size(), '0');
    product.copy(serviceCodeChars + kProductWidth - product.size(), product.size());
    const std::string_view serviceCode(serviceCodeChars + kProductWidth - kServiceCodeWidth,
                                       kServiceCodeWidth);

    // The fields in the order of the line's table.
    line_.Clear();
    line_.Add(rps::kCouponType);
    line_.Add(rps::kCouponKind);
    line_.Add(printers_[coupon.printer].sequenceNumber);
    line_.AddZeroPaddedField(Get(e15, E15::kItemNumber), kSeriesItemDigits);
    line_.Add(rpsNumber_);
    line_.Add(coupon.issueDate.view());
    line_.Add(cancelled ? 'C' : 'T');
    line_.AddZeroPadded(servicesValue, Width(CouponLine::kServicesValue));
    // A coupon's discount is already off the services value and is no legal deduction of the
    // tax base, and São Paulo refuses any deduction on a coupon line.
    line_.AddRepeated('0', Width(CouponLine::kDeductions));
    line_.Add(serviceCode);
    // A cut totaliser gives 0000.
    line_.AddZeroPaddedField(cotepe::TotaliserRate(totaliser), Width(CouponLine::kRate));
    line_.Add(kNotRetained);
    AppendBuyer();
    AppendDescription(Get(e15, E15::kDescription), serviceCode);

    const LineRoute route =
        options_.route
            ? options_.route(RpsLineMade{line_.View(), TrimmedView(Get(e15, E15::kSerial)),
                                         coupon.user, coupon.issueDate.view(), cancelled})
            : LineRoute::kBatch;
    // A cancelled coupon or item never became a note: an emission batch cannot carry it.
    if (cancelled) {
      if (route != LineRoute::kElsewhere) KeepCancelled(coupon, e15, wholeCoupon);
      return;
    }
    if (route != LineRoute::kBatch) return;
    couponLines_.append(line_.View()).append(kLineEnd);
    couponLineSizes_.push_back(line_.View().size());
    couponServices_ += servicesValue;
    if (buyerDropped_) CountDroppedBuyer(coupon);
  }

  void KeepCancelled(const Coupon& coupon, std::string_view e15, bool wholeCoupon) {
    CancelledItem item;
    item.coo = coupon.coo.view();
    item.ccf = coupon.ccf.view();
    item.item = Get(e15, E15::kItemNumber);
    item.issueDate = coupon.issueDate.view();
    item.key = line_.View().substr(6, 17);
    item.wholeCoupon = wholeCoupon;
    outcome_.cancelled.push_back(std::move(item));
  }

  // The RPS number is the coupon's issue date (YYMMDD) and its CCF: the CCF alone comes back
  // after a wrap of the counter, and the date sets the two apart. With the printer's number in
  // the series, no two RPS of the shop's life share series and number.
  void StartCoupon(const Coupon& coupon) {
    coupon_ = &coupon;
    runningDiscount_ = 0;
    const std::string_view date = coupon.issueDate.view();
    const std::string_view ccf = TrimmedView(coupon.ccf.view());
    std::int64_t ignored = 0;
    if (date.size() != 8 || !ReadDigits(date, ignored)) {
      throw UserError("Data de emissão inválida (\"" + std::string(date) + "\") no " +
                      CouponName(coupon));
    }
    if (ccf.empty() || !ReadDigits(ccf, ignored)) {
      throw UserError("CCF inválido no " + CouponName(coupon));
    }
    rpsNumber_.assign(date.substr(2, 6));
    rpsNumber_.append(6 - ccf.size(), '0').append(ccf);
    ClassifyBuyer(coupon);
  }

  // A printed coupon cannot be changed: a number that is no valid CPF or CNPJ in any form the
  // shop wrote it (check digits, one digit repeated, letters, punctuation) goes out as "not
  // informed", counted, since the prefeitura refuses the whole batch for an invalid number. So
  // does a CNPJ with letters, which the numeric field cannot hold.
  void ClassifyBuyer(const Coupon& coupon) {
    BuyerNumber buyer = ReadBuyerNumber(coupon.buyerNumber.view());
    buyerIndicator_ = buyer.indicator;
    buyer_ = std::move(buyer.digits);
    buyerDropped_ = buyer.problem != BuyerProblem::kNone;
    alphanumericBuyer_ = buyer.problem == BuyerProblem::kAlphanumeric;
  }

  void CountDroppedBuyer(const Coupon& coupon) {
    ++(alphanumericBuyer_ ? outcome_.rpsWithAlphanumericBuyer : outcome_.rpsWithInvalidBuyer);
    std::vector<std::string>& coos = outcome_.firstCoosWithoutBuyer;
    if (couponLineSizes_.size() == 1 && coos.size() < ConversionOutcome::kKeptBuyerCoos) {
      coos.emplace_back(coupon.coo.view());
    }
  }

  void AppendBuyer() {
    line_.Add(static_cast<char>('0' + buyerIndicator_));
    if (buyerIndicator_ == kTaxpayerNone) {
      line_.AddRepeated('0', Width(CouponLine::kBuyerNumber));
      return;
    }
    // A number shorter than its field would move the description; zeros keep it in place.
    line_.AddZeroPaddedField(buyer_, Width(CouponLine::kBuyerNumber));
  }

  // The description is mandatory: an item without one is named by its service code.
  void AppendDescription(std::string_view description, std::string_view serviceCode) {
    // Descriptions are mostly padding: it is skipped eight spaces at a time.
    std::size_t end = description.size();
    while (end >= 8 && EightSpaces(description.data() + end - 8)) end -= 8;
    while (end > 0 && IsBlank(description[end - 1])) --end;
    std::string_view text = description.substr(0, end);
    std::string printable;
    if (!IsPrintableIsoLatin1(text)) {
      printable = PrintableIsoLatin1(text);
      text = printable;
      while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    }
    if (!text.empty()) {
      line_.Add(text);
      return;
    }
    line_.Add(kDescriptionForBlank);
    line_.Add(serviceCode);
  }

  double ShareOf(const Coupon& coupon, const NetTotal& itemNetTotal) {
    if (coupon.discountRate <= 0) return 0;
    const long double netTotal = itemNetTotal.AsDecimal();
    double share = ItemShare(netTotal, coupon.discountRate);
    const long double rest =
        coupon.discountValue - (static_cast<long double>(runningDiscount_) + share);
    // The centavo that truncation left over goes to this item, unless the item's own value
    // cannot take it without going below zero.
    if (rest == 1 && share + 1 <= netTotal) share += 1;
    runningDiscount_ += share;
    return share;
  }

  // The coupon's lines go into the current file, or, when they would take it beyond the limit,
  // into a new one.
  void FlushCoupon() {
    if (couponLineSizes_.empty()) return;
    if (!part_) StartPart();
    const auto fits = [&] {
      return part_->bytes + couponLines_.size() + kTrailerBytes <= options_.maxFileBytes;
    };
    if (!fits() && part_->detailLines > 0) {
      FinishPart();
      StartPart();
    }
    if (!fits()) {
      throw UserError("As linhas do " + (coupon_ ? CouponName(*coupon_) : "RPS") +
                      " não cabem num arquivo RPS do tamanho que a prefeitura aceita");
    }
    std::size_t start = 0;
    for (const std::size_t size : couponLineSizes_) {
      part_->checker.TakeLine(std::string_view(couponLines_).substr(start, size));
      start += size + kLineEnd.size();
    }
    output_.Write(couponLines_);
    part_->bytes += couponLines_.size();
    part_->detailLines += static_cast<std::int64_t>(couponLineSizes_.size());
    part_->servicesTotal = FitTotal(part_->servicesTotal + couponServices_);
    if (part_->detailLines > kMaxLineCount) {
      throw UserError("Número de linhas de detalhe (" + std::to_string(part_->detailLines) +
                      ") não cabe no campo de 7 dígitos do arquivo RPS");
    }
    couponLines_.clear();
    couponLineSizes_.clear();
    couponServices_ = 0;
  }

  void StartPart() {
    part_ = std::make_unique<BatchPart>(options_.today);
    const std::size_t number = outcome_.files.size() + 1;
    // A batch is one file until a second one begins: the first is then its part 1.
    if (number == 2) {
      outcome_.files[0].path = RpsPartPath(rpsPath_, 1);
      output_.Rename(0, outcome_.files[0].path);
    }
    partPath_ = number == 1 ? rpsPath_ : RpsPartPath(rpsPath_, static_cast<int>(number));
    output_.Begin(partPath_);
    if (!headerKnown_) return;  // a file without E01 has no period to state
    line_.Clear();
    line_.Add(rps::kHeaderType);
    line_.Add(rps::kLayoutVersion);
    line_.Add(imField_);
    line_.Add(outcome_.periodStart);
    line_.Add(outcome_.periodEnd);
    EmitLine(*part_);
  }

  // Every line goes to the file and, without its CR LF, to the check: the check sees exactly the
  // lines of the file without reading it again.
  void EmitLine(BatchPart& part) {
    part.checker.TakeLine(line_.View());
    line_.Add(kLineEnd);
    output_.Write(line_.View());
    part.bytes += line_.View().size();
  }

  void FinishPart() {
    if (!part_) StartPart();
    line_.Clear();
    line_.Add(rps::kTrailerType);
    line_.AddZeroPadded(part_->detailLines, Width(rps::Trailer::kDetailCount));
    line_.AddZeroPadded(part_->servicesTotal, Width(rps::Trailer::kServicesTotal));
    // The deductions total: no line carries any.
    line_.AddRepeated('0', Width(rps::Trailer::kDeductionsTotal));
    EmitLine(*part_);
    output_.End();

    RpsFileWritten written;
    written.path = partPath_;
    written.detailLines = part_->detailLines;
    written.servicesTotal = part_->servicesTotal;
    written.bytes = part_->bytes;
    written.check = part_->checker.Finish();
    outcome_.files.push_back(std::move(written));
    part_.reset();
  }

  static std::int64_t FitAmount(long double amount, const char* what, std::int64_t lineNumber) {
    if (!(amount >= 0 && amount <= kMaxAmount)) {
      throw UserError(std::string(what) + " não cabe no campo de 15 dígitos do arquivo RPS (" +
                      FloatToStr(amount) + ") na linha " + LineText(lineNumber));
    }
    return WholePartBelow2To52(amount);  // the field's 15 digits stay below 2^50
  }

  std::int64_t FitTotal(std::int64_t total) const {
    if (total > static_cast<std::int64_t>(kMaxAmount)) {
      throw UserError(
          "Total dos serviços não cabe no campo de 15 dígitos do arquivo RPS a partir "
          "do " +
          (coupon_ ? CouponName(*coupon_) : std::string("RPS")));
    }
    return total;
  }

  const std::string imField_;
  const ConversionOptions options_;
  const std::string rpsPath_;
  BatchOutput& output_;
  CouponTable coupons_;
  std::vector<Printer> printers_;
  bool headerKnown_ = false;

  // The coupon whose items are being written, and its lines so far.
  const Coupon* coupon_ = nullptr;
  // What the coupon's items name it by: an item's bytes from its serial to its CCF, in one
  // piece (a few more than the three fields, the same for the items of one coupon).
  static constexpr std::size_t kItemKeyStart = Position(E15::kSerial) - 1;
  static constexpr std::size_t kItemKeyEnd = End(E15::kCcf) - 1;
  static_assert(kItemKeyStart < Position(E15::kCoo) && End(E15::kCoo) - 1 <= kItemKeyEnd);
  char itemKey_[kItemKeyEnd - kItemKeyStart];
  bool itemKeyKept_ = false;
  std::uint32_t itemRow_ = CouponTable::kNoRow;  // its row; kNoRow + 1 wraps to row 0
  std::string rpsNumber_;
  double runningDiscount_ = 0;
  std::string buyer_;  // the digits of a CPF or CNPJ
  int buyerIndicator_ = kTaxpayerNone;
  bool buyerDropped_ = false;
  bool alphanumericBuyer_ = false;
  std::string couponLines_;
  std::vector<std::size_t> couponLineSizes_;  // without their CR LF
  std::int64_t couponServices_ = 0;

  LineBuffer line_;
  std::unique_ptr<BatchPart> part_;
  std::string partPath_;  // the name of the file being made, for now
  ConversionOutcome outcome_;
};

std::string InCotepeLine(std::int64_t lineNumber) {
  return " (linha " + LineText(lineNumber) + " do arquivo COTEPE)";
}

}  // namespace

void RemoveLeftoversOfAnEarlierSplit(const std::string& rpsPath,
                                     const std::vector<std::string>& written) {
  const auto wasWritten = [&](const std::string& path) {
    return std::find(written.begin(), written.end(), path) != written.end();
  };
  const auto isRegularFile = [](const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(
        std::filesystem::symlink_status(PathFromUtf8(path), ignored));
  };
  std::vector<std::string> stale;
  if (!wasWritten(rpsPath)) stale.push_back(rpsPath);
  for (int part = 1;; ++part) {
    const std::string path = RpsPartPath(rpsPath, part);
    if (wasWritten(path)) continue;
    if (!isRegularFile(path)) break;
    stale.push_back(path);
  }
  for (const std::string& path : stale) {
    if (!isRegularFile(path)) continue;
    std::error_code error;
    std::filesystem::remove(PathFromUtf8(path), error);
    if (error) {
      throw FileError("O lote novo foi gravado, mas o arquivo " + path +
                      ", de uma geração anterior do mesmo período, não pôde ser apagado: "
                      "apague-o e não o envie à prefeitura");
    }
  }
}

std::string RpsPartPath(const std::string& rpsPath, int part) {
  const std::size_t nameStart = rpsPath.find_last_of("/\\") + 1;  // 0 when there is no folder
  std::size_t dot = rpsPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = rpsPath.size();
  return rpsPath.substr(0, dot) + "_parte" + std::to_string(part) + rpsPath.substr(dot);
}

namespace {

ConversionOutcome ConvertLines(CotepeReader& reader, RpsBatch& batch) {
  std::string_view line;
  while (reader.NextLine(line)) {
    // A field that is no number is named by the line it stands on.
    try {
      batch.Take(line, reader.LineNumber());
    } catch (const ConversionError& error) {
      throw ConversionError(std::string(error.what()) + InCotepeLine(reader.LineNumber()));
    } catch (const FloatError& error) {
      throw FloatError(std::string(error.what()) + InCotepeLine(reader.LineNumber()));
    }
  }
  return batch.Finish();
}

}  // namespace

ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, const ConversionOptions& options) {
  FilesOutput output(cotepePath, rpsPath);
  RpsBatch batch(im, options, rpsPath, output);  // an IM the header cannot hold is refused first
  CotepeReader reader(cotepePath);
  return ConvertLines(reader, batch);
}

ConversionOutcome ConvertCotepeFileToMemory(const std::string& cotepePath,
                                            const std::string& rpsPath, const std::string& im,
                                            const ConversionOptions& options,
                                            std::vector<std::string>& files) {
  MemoryOutput output(&files);
  RpsBatch batch(im, options, rpsPath, output);
  CotepeReader reader(cotepePath);
  return ConvertLines(reader, batch);
}

ConversionOutcome RpsBatchOfLines(const std::vector<std::string>& lines, const std::string& rpsPath,
                                  const std::string& im, std::string_view periodStart,
                                  std::string_view periodEnd, const ConversionOptions& options,
                                  std::vector<std::string>& files) {
  MemoryOutput output(&files);
  RpsBatch batch(im, options, rpsPath, output);
  batch.TakePeriod(periodStart, periodEnd);
  for (const std::string& line : lines) batch.TakeMadeLine(line);
  return batch.Finish();
}

ConversionOutcome ConvertCotepeBytes(std::string_view cotepe, const std::string& rpsPath,
                                     const std::string& im, const ConversionOptions& options,
                                     std::vector<std::string>* files) {
  MemoryOutput output(files);
  RpsBatch batch(im, options, rpsPath, output);
  CotepeReader reader = CotepeReader::FromBytes(cotepe);
  return ConvertLines(reader, batch);
}

ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, bool discountEnabled,
                                     std::chrono::year_month_day today) {
  ConversionOptions options;
  options.discountEnabled = discountEnabled;
  options.today = today;
  return ConvertCotepeToRps(cotepePath, rpsPath, im, options);
}

}  // namespace vizod
