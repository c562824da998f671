#pragma once

#include "device/device_result.h"
#include "kvmfd/device_failure.h"

namespace kvmfd::test {

// The result code an operation of the library's working answers: kOk, or what its failure
// carries.
template <typename Operation>
vizod::DeviceResult ResultOf(Operation operation) {
  try {
    operation();
    return vizod::DeviceResult::kOk;
  } catch (const DeviceFailure& failure) {
    return failure.result();
  }
}

}  // namespace kvmfd::test
