// The five exported C operations of the device library, and the five optional exports of ours
// beside them. No exception may cross into the caller: what the library's working throws becomes
// the operation's answer here, and only here. Paths cross in the system's 8-bit code page, as the
// printer maker's library takes them, and are the library's UTF-8 inside
// (base/system_text.h).
#define KVMFD_BUILDING 1
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "base/system_text.h"
#include "device/device_result.h"
#include "device/kvmfd_api.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/device_reading.h"
#include "kvmfd/library_settings.h"
#include "kvmfd/serial_link.h"

namespace {

using vizod::Code;
using vizod::DeviceResult;

// The system's reason for the failure of the last operation called on this thread, zero-ended;
// empty when it succeeded or its failure had none. Each thread has its own, as each call has its
// own result. Plain bytes rather than a string: keeping it never allocates nor throws, and a
// thread's copy needs no destructor when the thread ends.
constexpr std::size_t kReasonCapacity = 256;
thread_local char t_failureReason[kReasonCapacity];

void ForgetFailureReason() {
  t_failureReason[0] = '\0';
}

// Cut, if ever it had to be, before a character rather than inside one of its UTF-8 bytes.
void KeepFailureReason(const std::string& reason) {
  std::size_t length = std::min(reason.size(), kReasonCapacity - 1);
  if (length < reason.size())
    while (length > 0 && (static_cast<unsigned char>(reason[length]) & 0xC0) == 0x80) --length;
  std::memcpy(t_failureReason, reason.data(), length);
  t_failureReason[length] = '\0';
}

// Runs an operation and gives its answer. A failure is answered by `failed` with its result:
// the DeviceFailure's own, kOutOfMemory when memory ran out, and `unexpected` for anything else.
template <typename Answer, typename Operation>
Answer Guarded(Operation operation, Answer (*failed)(DeviceResult), DeviceResult unexpected) {
  try {
    return operation();
  } catch (const kvmfd::DeviceFailure& failure) {
    KeepFailureReason(failure.systemReason());
    return failed(failure.result());
  } catch (const std::bad_alloc&) {
    return failed(DeviceResult::kOutOfMemory);
  } catch (...) {
    return failed(unexpected);
  }
}

// One of the five operations: Guarded, answering for itself alone when asked for the reason of
// its failure, and stopped only by a request made while it works.
template <typename Answer, typename Work>
Answer GuardedOperation(Work work, Answer (*failed)(DeviceResult), DeviceResult unexpected) {
  ForgetFailureReason();
  kvmfd::ClearCancellation();
  return Guarded<Answer>(work, failed, unexpected);
}

// The answer of the operations that give a result code.
int16_t ResultCode(DeviceResult result) {
  return Code(result);
}

// The answer of the two operations that only say yes (nonzero) or no.
template <typename Answer>
Answer No(DeviceResult) {
  return 0;
}

}  // namespace

extern "C" {

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_DetectarECF(int32_t, int16_t* port, int32_t* speed) {
  return GuardedOperation<int16_t>([&] { return int16_t{kvmfd::DetectPrinter(port, speed)}; },
                                   No<int16_t>, DeviceResult::kOffline);
}

KVMFD_EXPORT uint8_t KVMFD_CALL KAVRO_ConectarECF(int32_t, uint8_t* record, int32_t size) {
  return GuardedOperation<uint8_t>(
      [&] {
        kvmfd::ConnectPrinter(record, size);
        return uint8_t{1};
      },
      No<uint8_t>, DeviceResult::kOffline);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_CapturarDispositivo(int32_t kind, int32_t, char* buffer,
                                                          int32_t size, int32_t, int32_t, int32_t) {
  return GuardedOperation<int16_t>(
      [&] {
        kvmfd::CapturePrinterMemory(kind, buffer, size);
        return Code(DeviceResult::kOk);
      },
      ResultCode, DeviceResult::kOffline);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ExtrairInformacoesECF(const char* path, uint8_t* record,
                                                            int32_t size, int32_t) {
  return GuardedOperation<int16_t>(
      [&] {
        const std::string dump = path ? vizod::PathFromDeviceLibrary(path) : std::string();
        return Code(kvmfd::ReadDumpIntoRecord(path ? dump.c_str() : nullptr, record, size,
                                              kvmfd::TrustedPublicKeys()));
      },
      ResultCode, DeviceResult::kCannotGenerate);
}

// The options argument selects nothing in this library: the file always holds every record
// type that the dumps have data for.
KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ArquivoEletronicoCOTEPE(const char* mfPath,
                                                              const char* mfdPath,
                                                              const char* output,
                                                              const char* startDate,
                                                              const char* endDate, int32_t) {
  return GuardedOperation<int16_t>(
      [&] {
        const auto inside = [](const char* path) {
          return path ? vizod::PathFromDeviceLibrary(path) : std::string();
        };
        const std::string mf = inside(mfPath), mfd = inside(mfdPath), out = inside(output);
        kvmfd::WriteCotepeFile(mfPath ? mf.c_str() : nullptr, mfdPath ? mfd.c_str() : nullptr,
                               output ? out.c_str() : nullptr, startDate, endDate,
                               kvmfd::TrustedPublicKeys());
        return Code(DeviceResult::kOk);
      },
      ResultCode, DeviceResult::kCannotGenerate);
}

// Optional beyond the five: a caller finds them by name and does without when they are missing.

KVMFD_EXPORT int16_t KVMFD_CALL KVMFD_PortaDetectada(char* buffer, int32_t size) {
  return Guarded<int16_t>(
      [&] {
        const std::string path = kvmfd::DetectedPortPath();
        if (path.empty() || buffer == nullptr || size <= 0 ||
            path.size() >= static_cast<std::size_t>(size))
          return int16_t{0};
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return int16_t{1};
      },
      No<int16_t>, DeviceResult::kInvalidArgument);
}

KVMFD_EXPORT int16_t KVMFD_CALL KVMFD_ProgressoCaptura(int32_t* done, int32_t* total) {
  const auto progress = kvmfd::CaptureProgressNow();
  if (!progress || done == nullptr || total == nullptr) return 0;
  *done = static_cast<int32_t>(progress->done);
  *total = static_cast<int32_t>(progress->total);
  return 1;
}

KVMFD_EXPORT int16_t KVMFD_CALL KVMFD_CancelarOperacao() {
  kvmfd::RequestCancellation();
  return 1;
}

KVMFD_EXPORT int16_t KVMFD_CALL KVMFD_ChaveDemonstracao() {
  return kvmfd::TrustsDemonstrationKey() ? 1 : 0;
}

KVMFD_EXPORT int16_t KVMFD_CALL KVMFD_MotivoUltimaFalha(char* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t length = std::strlen(t_failureReason);
  if (length == 0 || length >= static_cast<std::size_t>(size)) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, t_failureReason, length + 1);
  return 1;
}
}
