#include "tests/convert/cotepe_records.h"

#include <stdexcept>

namespace vizod::test {

namespace {

class Record {
 public:
  Record(const std::string& type, std::size_t length, const std::string& serial)
      : text_(length, ' ') {
    Text(1, 3, type);
    Text(4, 20, serial);
    Text(24, 1, " ");
  }

  // 1-based position, as the layout counts.
  Record& Text(std::size_t position, std::size_t width, const std::string& value) {
    if (value.size() > width) throw std::invalid_argument("field too long: " + value);
    text_.replace(position - 1, value.size(), value);
    return *this;
  }

  Record& Number(std::size_t position, std::size_t width, const std::string& value) {
    if (value.size() > width) throw std::invalid_argument("field too long: " + value);
    return Text(position, width, std::string(width - value.size(), '0') + value);
  }

  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

Record ItemPrefix(const std::string& type, std::size_t length, const std::string& serial) {
  Record record(type, length, serial);
  record.Text(25, 20, "KAVRO TERMICA 1000").Number(45, 2, "1");
  return record;
}

}  // namespace

std::string E01(const E01Fields& f) {
  Record record("E01", 166, f.serial);
  record.Text(25, 7, "ECF-IF")
      .Text(32, 20, "KAVRO")
      .Text(52, 20, "TERMICA 1000")
      .Text(72, 10, "01.00.00")
      .Number(82, 8, "20260101")
      .Number(90, 6, "120000")
      .Number(96, 3, f.sequenceNumber)
      .Number(99, 14, "11222333000181")
      .Text(113, 3, "TDM")
      .Number(116, 6, "1")
      .Number(122, 6, "30")
      .Text(128, 8, f.initialDate)
      .Text(136, 8, f.finalDate)
      .Text(144, 8, "01.00.00")
      .Text(152, 15, "AC1704 01.00.00");
  return record.Str();
}

std::string E14(const E14Fields& f) {
  Record record = ItemPrefix("E14", 191, f.serial);
  record.Number(47, 6, f.ccf)
      .Number(53, 6, f.coo)
      .Text(59, 8, f.issueDate)
      .Number(67, 14, f.subtotal)
      .Number(81, 13, f.discount)
      .Text(94, 1, f.discountType)
      .Number(95, 13, "0")
      .Text(108, 1, "V")
      .Number(109, 14, f.subtotal)
      .Text(123, 1, f.cancel)
      .Number(124, 13, "0")
      .Text(137, 1, "D")
      .Text(138, 40, "CLIENTE")
      .Number(178, 14, f.buyer);
  return record.Str();
}

std::string E15(const E15Fields& f) {
  Record record = ItemPrefix("E15", 267, f.serial);
  record.Number(47, 6, f.coo)
      .Number(53, 6, f.ccf)
      .Number(59, 3, f.item)
      .Text(62, 14, f.product)
      .Text(76, 100, f.description)
      .Number(176, 7, "1000")
      .Text(183, 3, "UN")
      .Number(186, 8, "1000")
      .Number(194, 8, f.itemDiscount)
      .Number(202, 8, "0")
      .Number(210, 14, f.netTotal)
      .Text(224, 7, f.totaliser)
      .Text(231, 1, f.cancel)
      .Number(232, 7, "0")
      .Number(239, 13, "0")
      .Number(252, 13, "0")
      .Text(265, 1, "T")
      .Number(266, 1, "3")
      .Number(267, 1, "2");
  return record.Str();
}

std::string Lines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

}  // namespace vizod::test
