#include "base/system_text.h"

namespace vizod {

// The library and the program name files alike, in UTF-8.
std::string PathForDeviceLibrary(const std::string& utf8) {
  return utf8;
}

std::string PathFromDeviceLibrary(const std::string& systemText) {
  return systemText;
}

}  // namespace vizod
