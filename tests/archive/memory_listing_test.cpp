/*
 * Tests reading a printer memory dump. DocumentDaysOf finds the first and last document days.
 * WriteMemoryListing writes a CSV and an HTML listing through two sinks and returns the totals it
 * added up. Helpers build the dump as fixed-width records: E01 and E02 in front, then E12 records
 * each followed by the E13 records of their CRZ, then E14 and E16. ListOf reads the identity from
 * the same path before listing it.
 */
#include "archive/memory_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

// A record of `length` blanks with the given fields put at their 1-based positions.
struct Put {
  std::size_t position;
  std::string text;
};
// Fields are written in the order given, so a later field overwrites an earlier one where they
// overlap; each record ends with CR LF.
std::string Record(const char* type, std::size_t length, const std::vector<Put>& fields) {
  std::string line(length, ' ');
  line.replace(0, 3, type);
  for (const Put& f : fields) line.replace(f.position - 1, f.text.size(), f.text);
  return line + "\r\n";
}

// Builds an E12 record with the CRZ at 47, a fixed COO 000100 and CRO 000003, the movement day at
// 65, the issue day at 73, and the gross sale in cents at 87.
std::string Z(const char* crz, const char* movement, const char* issue, const char* gross) {
  return Record(
      "E12", 101,
      {{47, crz}, {53, "000100"}, {59, "000003"}, {65, movement}, {73, issue}, {87, gross}});
}
// An E13 record ties a totaliser code at 53 and its amount in cents at 60 to the E12 record with
// the same CRZ at 47.
std::string Totaliser(const char* crz, const char* code, const char* amount) {
  return Record("E13", 72, {{47, crz}, {53, code}, {60, amount}});
}

// Puts the given E12 and E13 records between E01 and E02 in front and E14 and E16 after. The days
// at 59 of E14 and 77 of E16 are the ones the tests read back as the first and last document days.
std::string Memory(const std::string& zAndTotalisers) {
  return Record("E01", 166, {{4, "KV1"}, {32, "KAVRO"}, {52, "KV-TH820"}, {99, "45997418000153"}}) +
         Record("E02", 272, {{73, "Papelaria"}, {233, "20240902"}, {271, "02"}}) + zAndTotalisers +
         Record("E14", 191, {{59, "20261029"}}) + Record("E16", 90, {{77, "20261203"}});
}

struct Listing {
  std::string csv, html;
  MemoryTotals totals;
};
Listing ListOf(const std::string& path) {
  Listing listing;
  // Each lambda appends every piece written to its sink: the first to csv, the second to html.
  listing.totals = WriteMemoryListing(path, MemoryIdentityOf(path), "",
                                      {[&](std::string_view b) { listing.csv += b; },
                                       [&](std::string_view b) { listing.html += b; }});
  return listing;
}

TEST(MemoryListingTest, ListsEachZWithItsOwnTotalisersAndAddsThemUp) {
  test::TempFolder folder;
  const std::string path = folder.Path("TDM.TXT");
  test::WriteFile(path, Memory(Z("001187", "20261031", "20261101", "00000000010000") +
                               Z("001188", "20261101", "20261101", "00000000002550") +
                               Z("001189", "20261102", "20261102", "00000000000000") +
                               Totaliser("001187", "01S0500", "0000000006000") +
                               Totaliser("001187", "DS", "0000000000100") +
                               Totaliser("001188", "01S0500", "0000000002550")));
  const DocumentDays days = DocumentDaysOf(path);
  EXPECT_EQ(days.first, "20261029");  // the coupon
  EXPECT_EQ(days.last, "20261203");   // the other document

  const Listing listing = ListOf(path);
  EXPECT_EQ(listing.totals.zCount, 3);
  // The gross sales of the three E12 records add up: 10000 + 2550 + 0 = 12550 cents. The 01S0500
  // totaliser adds 6000 from CRZ 001187 and 2550 from CRZ 001188 to give 8550.
  EXPECT_EQ(listing.totals.grossSales, 12550);
  EXPECT_EQ(listing.totals.totalisers.at("01S0500"), 8550);
  EXPECT_EQ(listing.totals.totalisers.at("DS"), 100);
  // Each totaliser code gets its own column after the gross sale, with Outros last.
  EXPECT_NE(listing.csv.find("Movimento;Emissão;CRZ;COO;CRO;Venda bruta;01S0500;DS;Outros"),
            std::string::npos);
  EXPECT_NE(listing.csv.find("31/10/2026;01/11/2026;001187;000100;000003;100,00;60,00;1,00;0,00"),
            std::string::npos);
  // An E12 record with no totalisers still gets its row, with zero in every totaliser column.
  EXPECT_NE(listing.csv.find("02/11/2026;02/11/2026;001189;000100;000003;0,00;0,00;0,00;0,00"),
            std::string::npos);
  // The total row shows the same sums with a decimal comma: 12550 cents as 125,50 and 8550 as
  // 85,50.
  EXPECT_NE(listing.csv.find("Total;;;;;125,50;85,50;1,00;0,00"), std::string::npos);
  EXPECT_NE(listing.html.find("Papelaria"), std::string::npos);
}

// A printer's memory is outside input: its texts reach a spreadsheet and a browser.
TEST(MemoryListingTest, KeepsHostileTextsInertAndRefusesDatesThatAreNone) {
  test::TempFolder folder;
  const std::string path = folder.Path("TDM.TXT");
  test::WriteFile(path, Memory(Z("000001", "20261031", "20261031", "00000000000100") +
                               Totaliser("000001", "=9*99", "0000000000100") +
                               Totaliser("000001", "<b>", "0000000000000")));
  const Listing listing = ListOf(path);
  // A code a spreadsheet would read as a formula is written after an apostrophe.
  EXPECT_NE(listing.csv.find(";'=9*99;"), std::string::npos);
  // The HTML holds no raw <b> from the code, so markup in the dump is not passed through as
  // written.
  EXPECT_EQ(listing.html.find("<b>"), std::string::npos);

  // Day 99 of November is no date, so both the day scan and the listing throw UserError rather
  // than list it.
  test::WriteFile(path, Memory(Z("000001", "20261199", "20261031", "00000000000100")));
  EXPECT_THROW(DocumentDaysOf(path), UserError);
  EXPECT_THROW(ListOf(path), UserError);
}

}  // namespace
}  // namespace vizod
