/*
 * Checks the fields of single RPS lines (header, type-2 coupon line and trailer) and reports each
 * finding through the shared reporter at the line it has set. CheckHeader keeps the declared
 * period, and CheckIssueDate compares later coupon dates with it, so the header must be checked
 * first for that rule to apply. CheckCouponLine gives back the key and amounts that the file-level
 * rules sum and compare, and CheckTrailer gives back the trailer's parsed count and totals. The
 * issue date and the buyer's verdict are kept from the previous line, so a field repeated across a
 * coupon's lines is judged only once.
 */
#include "convert/rps_line_rules.h"

#include <cstring>
#include <string>

#include "base/text.h"
#include "convert/field_helpers.h"

namespace vizod {

namespace {

using C = rps::Coupon;
using H = rps::Header;
using T = rps::Trailer;

std::string ByteAt(std::size_t position, unsigned char byte) {
  // ByteAt(5, 9) gives "posição 5, byte 9"; positions count from 1.
  return "posição " + std::to_string(position) + ", byte " + std::to_string(unsigned{byte});
}

// A number of one digit repeated is no CPF or CNPJ the Receita gives, though a CPF's check digits
// pass.
bool OneDigitRepeated(std::string_view digits) {
  // True when every byte equals the first: "11111111111" is refused before its check digits are
  // looked at.
  return digits.find_first_not_of(digits.front()) == std::string_view::npos;
}

}  // namespace

RpsLineRules::RpsLineRules(const RpsCheckOptions& options, RpsReporter& reporter)
    : today_(DateValue(options.today)),
      function_(options.function),
      regimeBar_(options.regime ? BarOfRegime(*options.regime) : std::nullopt),
      reporter_(reporter) {}

// Manual 2.1: the file is ISO-8859-1 text, whose characters are 32 to 126 and 160 to 255; a line
// break inside a description is written "|" (the description's field in 3.3 and 3.5). Each kind
// of byte is reported once a line, at its first position.
void RpsLineRules::CheckCharacters(std::string_view line) {
  // Lines are clean but for rare faults: sixteen bytes at a time, then the faulty words' bytes.
  std::size_t i = 0;
  // Whole 16-byte chunks that MayHoldAnUnprintableByte clears are skipped; the byte loop starts at
  // the first flagged chunk, or at a tail of fewer than 16 bytes.
  for (; i + 16 <= line.size(); i += 16) {
    std::uint64_t words[2];
    // memcpy reads the two words from any alignment.
    std::memcpy(words, line.data() + i, sizeof words);
    if (MayHoldAnUnprintableByte(words[0]) || MayHoldAnUnprintableByte(words[1])) break;
  }
  std::size_t control = 0;
  std::size_t noCharacter = 0;
  // The scan stops once both kinds of bad byte have been found, since each is reported only once.
  for (; i < line.size() && (control == 0 || noCharacter == 0); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x20 && byte < 0x7F) continue;
    // Control bytes are 0-31 and 127; positions are kept 1-based so that 0 means none: a tab at
    // index 4 is stored as 5.
    if (byte < 0x20 || byte == 0x7F) {
      if (control == 0) control = i + 1;
    } else if (byte < 0xA0 && noCharacter == 0) {
      noCharacter = i + 1;
    }
  }
  if (control != 0) {
    Report(Rule::kControlByte, ByteAt(control, static_cast<unsigned char>(line[control - 1])));
  }
  if (noCharacter != 0) {
    Report(Rule::kNoIsoCharacter,
           ByteAt(noCharacter, static_cast<unsigned char>(line[noCharacter - 1])));
  }
}

void RpsLineRules::CheckHeader(std::string_view line, std::uint64_t length) {
  const std::string_view version = Get(line, H::kVersion);
  if (version != rps::kLayoutVersion) Report(Rule::kHeaderVersion, "versão " + Quoted(version));
  const std::int64_t im = NumberValue<Width(H::kIm)>(Get(line, H::kIm));
  // A field that is no number and an IM of all zeros give different findings.
  if (im == kNotANumber) {
    Report(Rule::kHeaderIm);
  } else if (im == 0) {
    Report(Rule::kHeaderImZeros);
  }
  const int start = CheckHeaderDate(Get(line, H::kStartDate), Rule::kHeaderStartInvalid,
                                    Rule::kHeaderStartTooEarly, Rule::kHeaderStartAfterToday);
  const int end = CheckHeaderDate(Get(line, H::kEndDate), Rule::kHeaderEndInvalid,
                                  Rule::kHeaderEndTooEarly, Rule::kHeaderEndAfterToday);
  // The period is kept only when both dates are valid and in order; dates too early or after today
  // still count, as CheckHeaderDate returns them.
  if (start != 0 && end != 0 && end < start) {
    Report(Rule::kHeaderEndBeforeStart);
  } else if (start != 0 && end != 0) {
    periodStart_ = start;
    periodEnd_ = end;
  }
  if (length > kHeaderLength) {
    Report(Rule::kHeaderTooLong,
           Plural(static_cast<std::int64_t>(length), "caractere", "caracteres"));
  }
}

// The date's value, or 0 when it is no valid date.
int RpsLineRules::CheckHeaderDate(std::string_view field, Rule invalid, Rule tooEarly,
                                  Rule afterToday) {
  const int date = DateValue(field);
  if (date == 0) {
    Report(invalid, Quoted(field));
  } else if (date < kEarliestDate) {
    Report(tooEarly, DateText(date));
  } else if (date > today_) {
    Report(afterToday, DateText(date) + ", hoje é " + DateText(today_));
  }
  // The date is returned even when it was reported as too early or after today; only an invalid
  // one gives 0.
  return date;
}

CouponLineFacts RpsLineRules::CheckCouponLine(std::string_view line, std::uint64_t length) {
  CouponLineFacts facts;
  const std::string_view kind = Get(line, C::kKind);
  if (kind != rps::kCouponKind) Report(Rule::kRpsType, "tipo " + Quoted(kind));
  // CheckRpsKey must come before CheckAmounts: its assignment replaces every member of facts,
  // amounts included.
  CheckRpsKey(Get(line, C::kSeries), Get(line, C::kNumber), facts);
  CheckIssueDate(Get(line, C::kIssueDate));
  CheckSituation(GetChar(line, C::kSituation));
  CheckAmounts(Get(line, C::kServicesValue), Get(line, C::kDeductions), facts);
  CheckServiceCode(Get(line, C::kServiceCode));
  if (NumberValue<Width(C::kRate)>(Get(line, C::kRate)) == kNotANumber) {
    Report(Rule::kRate, Quoted(Get(line, C::kRate)));
  }
  CheckBuyer(GetChar(line, C::kIssRetained), GetChar(line, C::kBuyerIndicator),
             Get(line, C::kBuyerNumber));
  // Positions count from 1, so the description runs from index kDescriptionPos - 1 to the line's
  // end; a line too short for it, or with only blanks there, has none.
  if (line.size() < kDescriptionPos || TrimmedView(line.substr(kDescriptionPos - 1)).empty()) {
    Report(Rule::kDescriptionMissing);
  }
  if (length > kKeptLineBytes) {
    Report(Rule::kDescriptionTooLong,
           Plural(static_cast<std::int64_t>(length), "caractere", "caracteres"));
  }
  return facts;
}

void RpsLineRules::CheckRpsKey(std::string_view series, std::string_view numberField,
                               CouponLineFacts& facts) {
  const std::int64_t number = NumberValue<Width(C::kNumber)>(numberField);
  // In both failures facts.hasKey keeps its default, so the file rules skip the duplicate search
  // for this line.
  if (number == kNotANumber) {
    Report(Rule::kRpsNumber, Quoted(numberField));
  } else if (number == 0) {
    Report(Rule::kRpsNumberMissing);
  } else {
    // The number's digits stand after the series' bytes: both are whole.
    facts = {true, series, number};
  }
}

void RpsLineRules::CheckIssueDate(std::string_view field) {
  // The lines of one coupon share their date: it is read once.
  if (!lastDateField_.Holds(field)) {
    lastDateField_.Keep(field);
    lastDate_ = DateValue(field);
  }
  const int date = lastDate_;
  if (date == 0) {
    Report(Rule::kIssueDateInvalid, Quoted(field));
  } else if (date < kEarliestDate) {
    Report(Rule::kIssueDateTooEarly, DateText(date));
  } else if (date > today_) {
    Report(Rule::kIssueDateAfterToday, DateText(date) + ", hoje é " + DateText(today_));
  } else if (periodStart_ != 0 && (date < periodStart_ || date > periodEnd_)) {
    Report(Rule::kDateOutsidePeriod, DateText(date) + ", período de " + DateText(periodStart_) +
                                         " a " + DateText(periodEnd_));
  }
  // The regime bar is checked apart from the date rules above, for any valid date, even one after
  // today.
  if (date != 0 && regimeBar_ && date >= regimeBar_->firstDay) {
    const std::string detail =
        "emissão " + DateText(date) + ", vedado desde " + DateText(regimeBar_->firstDay);
    if (regimeBar_->regime == ProviderRegime::kMei) {
      Report(Rule::kMeiBarred, detail);
    } else {
      // Simples findings carry the bar's own source as where they are stated.
      reporter_.ReportAt(reporter_.Line(), Rule::kSimplesBarred, detail, regimeBar_->source);
    }
  }
}

// Manual 2.8: a "C" line only cancels, and only in the cancellation function (1600, 1602).
void RpsLineRules::CheckSituation(char situation) {
  // A NUL situation byte is quoted as an empty text.
  if (situation != 'T' && situation != 'C') {
    Report(Rule::kSituation, "situação " + Quoted(std::string_view(&situation, situation ? 1 : 0)));
  } else if (function_ == RpsFunction::kCancellation && situation != 'C') {
    Report(Rule::kNotCancelInCancellation);
  } else if (situation == 'C' &&
             (function_ == RpsFunction::kEmission || function_ == RpsFunction::kReissue)) {
    Report(Rule::kCancelOutsideCancellation);
  }
}

void RpsLineRules::CheckAmounts(std::string_view servicesField, std::string_view deductionsField,
                                CouponLineFacts& facts) {
  const std::int64_t services = NumberValue<Width(C::kServicesValue)>(servicesField);
  const std::int64_t deductions = NumberValue<Width(C::kDeductions)>(deductionsField);
  facts.services = services;
  facts.deductions = deductions;
  if (services == kNotANumber) Report(Rule::kServicesValue, Quoted(servicesField));
  if (deductions == kNotANumber) Report(Rule::kDeductionsValue, Quoted(deductionsField));
  // How deductions compare with the value is judged only when both fields are numbers.
  if (services == kNotANumber || deductions == kNotANumber) return;
  if (deductions > services) Report(Rule::kDeductionsAboveValue);
  // Any deduction on a coupon line is reported, besides the check against the value above.
  if (deductions > 0) Report(Rule::kDeductionsOnCoupon);
}

void RpsLineRules::CheckServiceCode(std::string_view field) {
  const std::int64_t code = NumberValue<Width(C::kServiceCode)>(field);
  if (code == kNotANumber) {
    Report(Rule::kServiceCode, Quoted(field));
  } else if (code == 0) {
    Report(Rule::kServiceCodeMissing);
  } else if (code > 9000) {
    Report(Rule::kServiceCodeTooHigh, std::string(field));
  }
}

void RpsLineRules::CheckBuyer(char retained, char indicator, std::string_view number) {
  if (retained == '3') {
    Report(Rule::kRetentionByIntermediary);
  } else if (retained != '1' && retained != '2') {
    Report(Rule::kIssRetained, Quoted(std::string_view(&retained, retained ? 1 : 0)));
  }
  // A bad indicator ends the check, so neither the retention combinations nor the buyer's number
  // are judged.
  if (indicator < '1' || indicator > '3') {
    Report(Rule::kBuyerIndicator, Quoted(std::string_view(&indicator, indicator ? 1 : 0)));
    return;
  }
  if (retained == '1' && indicator == '3') Report(Rule::kRetentionWithoutBuyer);
  if (retained == '1' && indicator == '1') Report(Rule::kRetentionByPerson);
  const BuyerVerdict verdict = JudgeBuyer(indicator, number);
  if (verdict.rule) Report(*verdict.rule, verdict.quoted ? Quoted(number) : std::string(number));
}

// The lines of one coupon share their buyer: it is judged once.
RpsLineRules::BuyerVerdict RpsLineRules::JudgeBuyer(char indicator, std::string_view number) {
  // The cache holds only when both the indicator and the number match the previous line's.
  if (indicator == lastIndicator_ && lastBuyer_.Holds(number)) return lastVerdict_;
  lastIndicator_ = indicator;
  lastBuyer_.Keep(number);
  lastVerdict_ = {};
  const std::int64_t value = NumberValue<Width(C::kBuyerNumber)>(number);
  if (value == kNotANumber) {
    // Only a number that is not digits is quoted in the finding.
    lastVerdict_ = {Rule::kBuyerNumber, true};
  } else if (indicator == '3') {
    if (value != 0) lastVerdict_.rule = Rule::kBuyerNotZero;
  } else if (value == 0 || (indicator == '1' && number.substr(0, 3) != "000")) {
    lastVerdict_.rule = Rule::kBuyerNumber;
  } else if (indicator == '1') {
    const std::string_view cpf = number.substr(3);
    if (OneDigitRepeated(cpf)) {
      lastVerdict_.rule = Rule::kBuyerNumber;
    } else if (!CpfCheckDigitsMatch(DigitValues<11>(cpf))) {
      lastVerdict_.rule = Rule::kCpfCheckDigits;
    }
  } else if (OneDigitRepeated(number)) {
    lastVerdict_.rule = Rule::kBuyerNumber;
  } else if (!CnpjCheckDigitsMatch(DigitValues<14>(number))) {
    lastVerdict_.rule = Rule::kCnpjCheckDigits;
  }
  return lastVerdict_;
}

TrailerFields RpsLineRules::CheckTrailer(std::string_view line, std::uint64_t length) {
  TrailerFields fields;
  const std::string_view countField = Get(line, T::kDetailCount);
  fields.count = NumberValue<Width(T::kDetailCount)>(countField);
  // A count that is no number is kept as kNotANumber, and TakeTrailer then skips its comparison.
  if (fields.count == kNotANumber) Report(Rule::kTrailerCountInvalid, Quoted(countField));
  fields.servicesField = Get(line, T::kServicesTotal);
  fields.services = NumberValue<Width(T::kServicesTotal)>(fields.servicesField);
  if (fields.services == kNotANumber) {
    Report(Rule::kTrailerServicesInvalid, Quoted(fields.servicesField));
  }
  fields.deductionsField = Get(line, T::kDeductionsTotal);
  fields.deductions = NumberValue<Width(T::kDeductionsTotal)>(fields.deductionsField);
  if (fields.deductions == kNotANumber) {
    Report(Rule::kTrailerDeductionsInvalid, Quoted(fields.deductionsField));
  }
  // Only length beyond kTrailerLength is reported; the fields were read from the kept line above.
  if (length > kTrailerLength) {
    Report(Rule::kTrailerTooLong,
           Plural(static_cast<std::int64_t>(length), "caractere", "caracteres"));
  }
  return fields;
}

}  // namespace vizod
