/*
 * Builds test records field by field. Each of E01, E14 and E15 starts a Record that is blank for
 * the layout's full length, with its type code and serial already in place. It then writes the
 * remaining fields through chained Text and Number calls and returns the finished string.
 * ItemPrefix fills the model and user fields that E14 and E15 share, and Lines joins finished
 * records into file text.
 */
#include "tests/convert/cotepe_records.h"

#include <stdexcept>

#include "formats/cotepe.h"

namespace vizod::test {

namespace {

using cotepe::E01;
using cotepe::E14;
using cotepe::E15;

// A record of blanks with its type, whose fields are overwritten at their places in the table.
template <typename Id>
class Record {
 public:
  // Layout<Id>::kLength sets the record width, so a record has its full length even when its
  // trailing fields are never written.
  explicit Record(const std::string& serial) : text_(Layout<Id>::kLength, ' ') {
    Text(Id::kType, std::string(Layout<Id>::kType));
    Text(Id::kSerial, serial);
  }

  Record& Text(Id id, const std::string& value) {
    // A too-long value throws instead of being cut, so a test cannot spill into the next field
    // without failing.
    if (value.size() > Width(id)) throw std::invalid_argument("field too long: " + value);
    // Positions are 1-based, hence the minus one. Only value.size() characters are replaced, so a
    // shorter value keeps the constructor's blanks to its right.
    text_.replace(Position(id) - 1, value.size(), value);
    return *this;
  }

  Record& Number(Id id, const std::string& value) {
    // The width is checked here, before padding, because Width(id) - value.size() is unsigned and
    // would wrap on a too-long value. For a width of 6, the value "1" becomes "000001".
    if (value.size() > Width(id)) throw std::invalid_argument("field too long: " + value);
    return Text(id, std::string(Width(id) - value.size(), '0') + value);
  }

  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

// E15 passes no user, so its user field is always "1".
template <typename Id>
Record<Id> ItemPrefix(const std::string& serial, const std::string& user = "1") {
  Record<Id> record(serial);
  record.Text(Id::kModel, "KAVRO TERMICA 1000").Number(Id::kUser, user);
  return record;
}

}  // namespace

std::string E01(const E01Fields& f) {
  Record<cotepe::E01> record(f.serial);
  // Only the serial, the sequence and the two dates come from the fields. The dates go through
  // Text, so a short date is blank-filled, not zero-filled.
  record.Text(E01::kEcfType, "ECF-IF")
      .Text(E01::kBrand, "KAVRO")
      .Text(E01::kModel, "TERMICA 1000")
      .Text(E01::kSoftwareVersion, "01.00.00")
      .Number(E01::kSoftwareDate, "20260101")
      .Number(E01::kSoftwareTime, "120000")
      .Number(E01::kSequence, f.sequenceNumber)
      .Number(E01::kUserCnpj, "11222333000181")
      .Text(E01::kCommand, "TDM")
      .Number(E01::kFirstCrz, "1")
      .Number(E01::kLastCrz, "30")
      .Text(E01::kInitialDate, f.initialDate)
      .Text(E01::kFinalDate, f.finalDate)
      .Text(E01::kLibraryVersion, "01.00.00")
      .Text(E01::kLayoutVersion, "AC1704 01.00.00");
  return record.Str();
}

std::string E14(const E14Fields& f) {
  Record record = ItemPrefix<cotepe::E14>(f.serial, f.user);
  // The net total is written from the subtotal, whatever discount is given, and the surcharge is
  // always zero.
  record.Number(E14::kCcf, f.ccf)
      .Number(E14::kCoo, f.coo)
      .Text(E14::kIssueDate, f.issueDate)
      .Number(E14::kSubtotal, f.subtotal)
      .Number(E14::kDiscount, f.discount)
      .Text(E14::kDiscountType, f.discountType)
      .Number(E14::kSurcharge, "0")
      .Text(E14::kSurchargeType, "V")
      .Number(E14::kNetTotal, f.subtotal)
      .Text(E14::kCancel, f.cancel)
      .Number(E14::kCancelledSurcharge, "0")
      .Text(E14::kOrder, "D")
      .Text(E14::kBuyerName, "CLIENTE")
      .Number(E14::kBuyerNumber, f.buyer);
  return record.Str();
}

std::string E15(const E15Fields& f) {
  Record record = ItemPrefix<cotepe::E15>(f.serial);
  // Quantity, unit, unit price, rounding and both decimal counts are fixed. The net total and item
  // discount come from the fields and are not derived from each other.
  record.Number(E15::kCoo, f.coo)
      .Number(E15::kCcf, f.ccf)
      .Number(E15::kItemNumber, f.item)
      .Text(E15::kProductCode, f.product)
      .Text(E15::kDescription, f.description)
      .Number(E15::kQuantity, "1000")
      .Text(E15::kUnit, "UN")
      .Number(E15::kUnitPrice, "1000")
      .Number(E15::kDiscount, f.itemDiscount)
      .Number(E15::kSurcharge, "0")
      .Number(E15::kNetTotal, f.netTotal)
      .Text(E15::kTotaliser, f.totaliser)
      .Text(E15::kCancel, f.cancel)
      .Number(E15::kCancelledQuantity, "0")
      .Number(E15::kCancelledAmount, "0")
      .Number(E15::kCancelledSurcharge, "0")
      .Text(E15::kRounding, "T")
      .Number(E15::kQuantityDecimals, "3")
      .Number(E15::kPriceDecimals, "2");
  return record.Str();
}

std::string Lines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  // Every line, the last one included, gets lineEnd, and an empty vector gives an empty string.
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

}  // namespace vizod::test
