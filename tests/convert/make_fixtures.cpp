// Writes the COTEPE inputs of the fixture tests: make_convert_fixtures tests/data/convert
// The expected RPS files beside them are written by hand from the layout, never by the converter.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/convert/cotepe_records.h"
#include "tests/support/files.h"

namespace {

using vizod::test::E01;
using vizod::test::E14;
using vizod::test::E15;
using vizod::test::Lines;

// Resizes the line to exactly length bytes, filling with filler or cutting a longer line.
std::string Padded(std::string line, std::size_t length, char filler) {
  line.resize(length, filler);
  return line;
}

// One valid coupon (COO 1) surrounded by lines the converter should skip: a blank line, E02 and
// E21 records filled with zeros, lower-case e14/e15 copies carrying COO 9, a two-character line
// and a line of blanks.
std::string SkippedRecords() {
  return Lines({E01({}), "", Padded("E02", 272, '0'), "e14" + E14({.coo = "9"}).substr(3),
                E14({.coo = "1"}), "E1", "   ",
                "e15" + E15({.coo = "9", .netTotal = "500"}).substr(3),
                E15({.coo = "1", .ccf = "1", .netTotal = "1000"}), Padded("E21", 106, '0')});
}

// Each record gets blanks up to column 300, then junk with its own COO and amount; the lines end
// in LF only.
std::string LongLines() {
  // Characters past the 300th carry a different COO and amount that must play no part.
  const std::string junk = std::string(20, 'X') + "000002" + std::string(24, '9');
  return Lines({E01({}) + std::string(200, ' ') + junk,
                E14({.ccf = "7", .coo = "1"}) + std::string(109, ' ') + junk,
                E15({.coo = "1", .ccf = "7", .netTotal = "1234"}) + std::string(33, ' ') + junk},
               "\n");
}

// Byte 0x1a follows the first coupon; a second item and a second E01 come after it.
std::string CtrlZ() {
  return Lines({E01({}), E14({.coo = "1"}), E15({.coo = "1", .ccf = "1", .netTotal = "1000"})}) +
         "\x1a" + Lines({E15({.coo = "1", .ccf = "2", .netTotal = "2000"}), E01({})});
}

// The same printer named twice: the first record gives the period of the one header.
std::string TwoE01() {
  // Two E01 lines, the second with its own period, before two coupons with COO 1 and 2.
  return Lines({E01({}), E01({.initialDate = "20261201", .finalDate = "20261231"}),
                E14({.coo = "1"}), E14({.ccf = "2", .coo = "2"}),
                E15({.coo = "1", .ccf = "1", .netTotal = "1000"}),
                E15({.coo = "2", .ccf = "2", .netTotal = "2000"})});
}

// Coupon 1 is cancelled on its E14 and has two items; coupon 2 stands, but its first item is
// cancelled.
std::string Cancelled() {
  return Lines({E01({}), E14({.coo = "1", .subtotal = "3000", .discount = "100", .cancel = "S"}),
                E15({.coo = "1", .ccf = "1", .netTotal = "1000"}),
                E15({.coo = "1", .ccf = "1", .item = "2", .netTotal = "2000"}),
                E14({.ccf = "2", .coo = "2", .issueDate = "20261106", .subtotal = "3000"}),
                E15({.coo = "2", .ccf = "2", .netTotal = "1000", .cancel = "S"}),
                E15({.coo = "2", .ccf = "2", .item = "2", .netTotal = "2000"})});
}

// Coupon 1: 1,00 off 30,00 as a value discount over three items of 10,00, a rate of
// 333.333333333333 that gives each item a share of 33. Coupon 2: 10,00 % of 30,00, with an item
// discount on its first item and a different totaliser on each item.
std::string Discounts() {
  return Lines(
      {E01({}), E14({.coo = "1", .subtotal = "3000", .discount = "100", .discountType = "V"}),
       E15({.coo = "1", .ccf = "1", .description = "CORTE DE CABELO", .netTotal = "1000"}),
       E15({.coo = "1", .ccf = "1", .item = "2", .description = "BARBA", .netTotal = "1000"}),
       E15({.coo = "1", .ccf = "1", .item = "3", .description = "LAVAGEM", .netTotal = "1000"}),
       E14({.ccf = "2",
            .coo = "2",
            .issueDate = "20261106",
            .subtotal = "3000",
            .discount = "1000",
            .discountType = "P"}),
       E15({.coo = "2", .ccf = "2", .itemDiscount = "100", .netTotal = "1000", .totaliser = "IS1"}),
       E15({.coo = "2", .ccf = "2", .item = "2", .netTotal = "2000", .totaliser = "01T1800"})});
}

std::string Buyers() {
  // Each pair is a COO, also used as the CCF, and the buyer text placed in that coupon's E14.
  const std::vector<std::pair<std::string, std::string>> buyers = {
      {"1", "11144477735"},         // CPF
      {"2", "11222333000181"},      // CNPJ
      {"3", "0"},                   // none
      {"4", std::string(14, ' ')},  // none, blank
      {"5", "11222333000182"},      // invalid check digit
      {"6", "   11144477735"},      // blanks in front: trimmed to eleven digits
  };
  // All E14 lines come first, then all E15 lines, so items are not next to their coupons.
  std::vector<std::string> records = {E01({})};
  for (const auto& [coo, buyer] : buyers)
    records.push_back(E14({.ccf = coo, .coo = coo, .buyer = buyer}));
  for (const auto& [coo, buyer] : buyers) {
    // The description, with bytes above 127 and trailing blanks, is the same for every coupon.
    records.push_back(
        E15({.coo = coo, .ccf = coo, .description = "\xC1GUA \xE0 GRANEL  ", .netTotal = "100"}));
  }
  // Joined with LF only, like the long-lines fixture.
  return Lines(records, "\n");
}

}  // namespace

// Takes exactly one argument, the output folder, and exits with 2 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_convert_fixtures FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  // Each name becomes name.txt in the folder; "empty" is written as an empty file.
  const std::vector<std::pair<std::string, std::string>> fixtures = {
      {"skipped_records", SkippedRecords()},
      {"long_lines", LongLines()},
      {"ctrl_z", CtrlZ()},
      {"two_e01", TwoE01()},
      {"empty", ""},
      {"cancelled", Cancelled()},
      {"discounts", Discounts()},
      {"buyers", Buyers()},
  };
  for (const auto& [name, text] : fixtures)
    vizod::test::WriteFile(folder + "/" + name + ".txt", text);
  return 0;
}
