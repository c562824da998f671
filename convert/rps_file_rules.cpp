#include "convert/rps_file_rules.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vizod {

RpsFileRules::RpsFileRules(const RpsCheckOptions& options, RpsFindingHandler onFinding,
                           RpsCrossCheck* across)
    : reporter_(std::move(onFinding)), lineRules_(options, reporter_), across_(across) {}

void RpsFileRules::TakeLine(std::string_view line, std::uint64_t length, bool endsWithCrLf) {
  // A line that ended in CR LF counts two more bytes: a 100-byte line adds 102, while a last line
  // cut by the file's end adds only 100.
  bytes_ += length + (endsWithCrLf ? 2 : 0);
  reporter_.SetLine(++lineNumber_);
  // Lines past the trailer still count in bytes_ and lineNumber_, but only the first of them is
  // reported and none is checked.
  if (afterTrailer_) {
    if (!reportedAfterTrailer_) reporter_.Report(Rule::kLinesAfterTrailer);
    reportedAfterTrailer_ = true;
    return;
  }
  lineRules_.CheckCharacters(line);
  const char type = CharAt(line, 1);
  // A first line that is a header returns after its own checks; any other first line is reported
  // as a missing header and then still goes through the switch as the type it has.
  if (lineNumber_ == 1) {
    if (type == rps::kHeaderType) {
      lineRules_.CheckHeader(line, length);
      // The provider's IM field is passed as it stands, even when CheckHeader just found it
      // invalid.
      if (across_ != nullptr) across_->TakeProvider(Get(line, rps::Header::kIm));
      return;
    }
    reporter_.Report(Rule::kHeaderType);
  }
  switch (type) {
    case rps::kCouponType:
      lastDetailType_ = rps::kCouponType;
      TakeCouponLine(line, length);
      break;
    case rps::kRpsType:
      lastDetailType_ = rps::kRpsType;
      // It counts in the trailer all the same; types 2 and 3 share the amounts' positions.
      ++detailLines_;
      // The amounts are summed even though the line is otherwise unchecked; a field that is no
      // number makes its sum unknown and silences the trailer comparison.
      servicesTotal_.Add(
          NumberValue<Width(rps::Coupon::kServicesValue)>(Get(line, rps::Coupon::kServicesValue)));
      deductionsTotal_.Add(
          NumberValue<Width(rps::Coupon::kDeductions)>(Get(line, rps::Coupon::kDeductions)));
      reporter_.Report(Rule::kLineNotChecked);
      if (length > kKeptLineBytes) {
        reporter_.Report(Rule::kDescriptionTooLong,
                         Plural(static_cast<std::int64_t>(length), "caractere", "caracteres"));
      }
      break;
    case rps::kRpsMType:
      // Manual 3.4 c): the intermediary's record belongs to the type-2 line above it, never to
      // an RPS-C.
      reporter_.Report(lastDetailType_ == rps::kCouponType ? Rule::kIntermediaryAfterCoupon
                                                           : Rule::kLineNotChecked);
      break;
    case rps::kTrailerType:
      TakeTrailer(line, length, endsWithCrLf);
      break;
    default:
      if (lineNumber_ > 1) reporter_.Report(Rule::kRecordType, "tipo " + Quoted(line.substr(0, 1)));
      break;
  }
}

void RpsFileRules::TakeCouponLine(std::string_view line, std::uint64_t length) {
  ++detailLines_;
  const CouponLineFacts facts = lineRules_.CheckCouponLine(line, length);
  servicesTotal_.Add(facts.services);
  deductionsTotal_.Add(facts.deductions);
  // A line without a usable key (its number no number or zero) still counts and adds to the sums,
  // but takes no part in the search for repeats.
  if (!facts.hasKey) return;
  // Line numbers past 2^32 - 1 (a file of more than 100 GB) stay at the last one.
  const auto line32 = static_cast<std::uint32_t>(
      std::min<std::int64_t>(lineNumber_, std::numeric_limits<std::uint32_t>::max()));
  // lineNumber_ is at least 1 here, so the value given is never 0, as Insert requires; a nonzero
  // result is the line where the key first stood.
  const std::uint32_t first = keys_.Insert(facts.series, facts.number, line32);
  if (first != 0) {
    reporter_.Report(Rule::kDuplicateRps, "série " + Quoted(facts.series) + ", número " +
                                              std::string(Get(line, rps::Coupon::kNumber)) +
                                              ", já na linha " + std::to_string(first));
  } else if (across_ != nullptr) {
    // Only a key's first occurrence in this file reaches the cross-check, so a repeat inside the
    // file is not compared again with earlier files.
    across_->TakeKey(reporter_, facts.series, facts.number, line, length);
  }
}

void RpsFileRules::TakeTrailer(std::string_view line, std::uint64_t length, bool endsWithCrLf) {
  // Set first, so a second trailer line falls into the after-trailer branch of TakeLine.
  afterTrailer_ = true;
  // The prefeitura finds the trailer by its line end; its fields are checked all the same.
  if (!endsWithCrLf) reporter_.Report(Rule::kTrailerWithoutLineEnd);
  const TrailerFields fields = lineRules_.CheckTrailer(line, length);
  // The count is compared only when it was read as a number: a trailer stating 3 over 2 detail
  // lines gives "rodapé 3, arquivo 2".
  if (fields.count != kNotANumber && fields.count != detailLines_) {
    reporter_.Report(Rule::kTrailerCount, "rodapé " + std::to_string(fields.count) + ", arquivo " +
                                              std::to_string(detailLines_));
  }
  CompareSum(fields.services, Rule::kTrailerServices, servicesTotal_);
  CompareSum(fields.deductions, Rule::kTrailerDeductions, deductionsTotal_);
}

void RpsFileRules::CompareSum(std::int64_t stated, Rule differs, const AmountSum& sum) {
  // A line whose amount is no number has its own finding; the sum then says nothing.
  if (stated != kNotANumber && sum.Known() && !sum.Matches(stated)) {
    reporter_.Report(differs,
                     "rodapé " + std::to_string(stated) + ", soma das linhas " + sum.Text());
  }
}

RpsCheckReport RpsFileRules::Finish() {
  // Size is judged only here, once bytes_ holds every line and its line end.
  if (bytes_ > kLargestFile) {
    reporter_.ReportAt(0, Rule::kFileTooLarge, std::to_string(bytes_) + " bytes");
  }
  // An empty file is reported as lacking its header, and the two checks below also report no
  // detail lines and no trailer.
  if (lineNumber_ == 0) reporter_.ReportAt(0, Rule::kHeaderType, "arquivo vazio");
  if (detailLines_ == 0) reporter_.ReportAt(0, Rule::kNoDetailLines);
  if (!afterTrailer_) reporter_.ReportAt(0, Rule::kNoTrailer);
  RpsCheckReport report = reporter_.Take();
  // Acceptance means no errors; alerts and lines not checked do not stop it.
  if (across_ != nullptr) across_->FinishFile(report.Accepted());
  return report;
}

}  // namespace vizod
