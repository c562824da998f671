/*
 * One process-wide atomic flag carries a stop request from any thread to the operation under way.
 * That operation polls the flag through ThrowIfCancelled and leaves by throwing DeviceFailure
 * kInterrupted.
 */
#include "kvmfd/cancellation.h"

#include <atomic>

#include "device/device_result.h"
#include "kvmfd/device_failure.h"

namespace kvmfd {

namespace {

std::atomic<bool> g_cancellationRequested{false};

}  // namespace

void RequestCancellation() {
  g_cancellationRequested.store(true);
}

void ClearCancellation() {
  g_cancellationRequested.store(false);
}

bool CancellationRequested() {
  return g_cancellationRequested.load();
}

void ThrowIfCancelled() {
  if (CancellationRequested())
    throw DeviceFailure(vizod::DeviceResult::kInterrupted, "cancelled by the caller");
}

}  // namespace kvmfd
