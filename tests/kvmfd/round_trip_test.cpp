// Scenario -> signed dumps -> the library's COTEPE file -> the RPS batch file. The expected RPS
// file was worked out by hand from the scenario (tests/data/kvmfd/small-november.rps): shares of
// each coupon discount over its service items, truncated, the last centavo to the item that
// leaves exactly one, cancelled items and coupons left out.
#include <gtest/gtest.h>

#include "convert/cotepe_to_rps.h"
#include "device/device_info.h"
#include "device/library_loader.h"
#include "device/short_date.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

using namespace std::chrono;

TEST(RoundTrip, ScenarioBecomesTheRpsLinesItImplies) {
  test::TempFolder dir;
  const auto dumps = test::WriteDumps(dir, test::ReadFile(test::DataFile("small.scn")), "SMALL");
  auto library = vizod::OpenDeviceLibraryAt(KVMFD_LIBRARY_PATH);

  // As the run does: the IM of the current user, reduced to its digits.
  vizod::DeviceInfo info;
  ASSERT_EQ(library->ExtrairInformacoesECF(dumps.mf.c_str(), info.data(), info.kSize, 0), 2);
  std::string im;
  for (char c : info.UserIm(info.CurrentUser()).value_or(""))
    if (c >= '0' && c <= '9') im += c;
  const std::string serial = info.SerialNumber();

  const std::string cotepe = dir.Path("TDM" + serial + ".TXT");
  const std::string rps = dir.Path("RPS_" + serial + ".TXT");
  const std::string start = vizod::FormatShortDate(year_month_day{year(2026), month(11), day(1)});
  const std::string end = vizod::FormatShortDate(year_month_day{year(2026), month(11), day(30)});
  ASSERT_EQ(library->ArquivoEletronicoCOTEPE(dumps.mf.c_str(), dumps.mfd.c_str(), cotepe.c_str(),
                                             start.c_str(), end.c_str(), 28),
            0);

  const vizod::ConversionOutcome outcome = vizod::ConvertCotepeToRps(
      cotepe, rps, im, true, year_month_day{year(2026), month(12), day(15)});
  EXPECT_EQ(test::ReadFile(rps), test::ReadFile(test::DataFile("small-november.rps")));
  EXPECT_TRUE(outcome.check.Clean()) << vizod::FormatCheckSummary(outcome.check);
}

}  // namespace
}  // namespace kvmfd
