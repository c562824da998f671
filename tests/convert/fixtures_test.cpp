#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "convert/cotepe_to_rps.h"
#include "tests/convert/cotepe_records.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using namespace std::chrono;

const std::string kData = VIZOD_TEST_DATA "/convert";

struct Fixture {
  const char* input;     // <input>.txt
  const char* expected;  // <expected>.rps
  bool discountEnabled;
};

// Each COTEPE fixture converts to its RPS file byte for byte, and is itself left untouched.
TEST(FixturesTest, ConvertToTheExpectedRpsFile) {
  const Fixture fixtures[] = {
      {"skipped_records", "skipped_records", true},  // blank, short, E02, E21, lower-case types
      {"long_lines", "long_lines", true},            // over 300 characters, LF line ends
      {"ctrl_z", "ctrl_z", true},
      {"two_e01", "two_e01", true},
      {"empty", "empty", true},
      {"cancelled", "cancelled", true},       // cancelled coupon and cancelled item
      {"discounts", "discounts", true},       // value and percentage discounts
      {"discounts", "discounts_off", false},  // the same coupons with the setting off
      {"buyers", "buyers", true},             // CPF, CNPJ, none, invalid, short
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.expected);
    test::TempFolder folder;
    const std::string input = test::ReadFile(kData + "/" + f.input + ".txt");
    const std::string cotepePath = folder.Path("TDMKV0101.TXT");
    const std::string rpsPath = folder.Path("RPS_KV0101.TXT");
    test::WriteFile(cotepePath, input);
    test::WriteFile(rpsPath, std::string(5000, 'o'));  // an earlier batch is replaced whole
    ConvertCotepeToRps(cotepePath, rpsPath, "4567", f.discountEnabled,
                       std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                                   std::chrono::day{15}});
    EXPECT_EQ(test::ReadFile(rpsPath), test::ReadFile(kData + "/" + f.expected + ".rps"));
    // The same conversion from memory, as a fuzz target feeds it.
    ConversionOptions options;
    options.discountEnabled = f.discountEnabled;
    options.today = 2026y / 12 / 15;
    std::vector<std::string> files;
    ConvertCotepeBytes(input, rpsPath, "4567", options, &files);
    EXPECT_EQ(files, std::vector<std::string>{test::ReadFile(rpsPath)});
    EXPECT_EQ(test::ReadFile(cotepePath), input);
    EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"RPS_KV0101.TXT", "TDMKV0101.TXT"}));
  }
}

}  // namespace
}  // namespace vizod
