#pragma once

#include <string>

#include "convert/messages.h"

namespace vizod {

// Reads the COTEPE file at cotepePath and writes the RPS batch file at rpsPath (whole or not at
// all), then shows "Gerado o arquivo " + rpsPath through `messenger`. `im` is the provider's
// municipal registration (the run passes its digits); `discountEnabled` is whether the printer
// applies coupon discounts to service items. Throws UserError (or a subclass) on any failure.
// Paths are in the platform's native 8-bit form.
void ConvertCotepeToRps(const std::string& cotepePath, const std::string& rpsPath,
                        const std::string& im, bool discountEnabled, PlainMessenger& messenger);

}  // namespace vizod
