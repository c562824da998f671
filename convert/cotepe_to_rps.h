#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "convert/rps_check.h"

namespace vizod {

// What a conversion wrote.
struct ConversionOutcome {
  std::int64_t detailLines = 0;    // RPS-C lines, as the trailer counts them
  std::int64_t coupons = 0;        // E14 records read
  std::int64_t servicesTotal = 0;  // centavos, as in the trailer
  // The period of the (first) header line, AAAAMMDD as written; empty when the COTEPE file has
  // no E01 record.
  std::string periodStart;
  std::string periodEnd;
  // São Paulo's rules applied to every line written; errors mean the prefeitura would refuse the
  // file, which is written all the same for the user to look at.
  RpsCheckReport check;
};

// Reads the COTEPE file at cotepePath and writes the RPS batch file at rpsPath (whole or not at
// all). `im` is the provider's municipal registration (the run passes its digits);
// `discountEnabled` is whether the printer applies coupon discounts to service items; `today` is
// the day against which the check judges the dates. Throws UserError (or a subclass) on any
// failure. Paths are in the platform's native 8-bit form.
ConversionOutcome ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                                     const std::string& im, bool discountEnabled,
                                     std::chrono::year_month_day today);

}  // namespace vizod
