#include "convert/cotepe_to_rps.h"

#include "convert/errors.h"

namespace vizod {

void ConvertCotepeToRps(const std::string&, const std::string&, const std::string&, bool,
                        PlainMessenger&) {
  throw UserError("conversion not built yet");
}

}  // namespace vizod
