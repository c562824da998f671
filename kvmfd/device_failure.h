#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "device/device_result.h"

namespace kvmfd {

// How the library's working reports a failure: thrown inside the library, and answered to the
// caller as its result code only by the exported operations (kvmfd/exports.cpp).
class DeviceFailure : public std::runtime_error {
 public:
  explicit DeviceFailure(vizod::DeviceResult result, const std::string& what = "device failure")
      : std::runtime_error(what), result_(result) {}
  // A failure of a file operation, with the system's reason for it in Portuguese (base's
  // SystemErrorText), which the caller may ask for after the result.
  DeviceFailure(vizod::DeviceResult result, const std::string& what, std::string systemReason)
      : std::runtime_error(what), result_(result), systemReason_(std::move(systemReason)) {}
  vizod::DeviceResult result() const { return result_; }
  // Empty when the failure has no reason from the system.
  const std::string& systemReason() const { return systemReason_; }

 private:
  vizod::DeviceResult result_;
  std::string systemReason_;
};

}  // namespace kvmfd
