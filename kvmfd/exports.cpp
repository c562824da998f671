// The five exported C operations of the device library. No exception may cross into the caller:
// each operation answers with a result code whatever happens inside.
#define KVMFD_BUILDING 1
#include <new>

#include "device/kvmfd_api.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/device_reading.h"
#include "kvmfd/library_settings.h"
#include "kvmfd/serial_link.h"

namespace {

using vizod::Code;
using vizod::DeviceResult;

template <typename Operation>
int16_t Guarded(Operation operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return Code(DeviceResult::kOutOfMemory);
  } catch (...) {
    return Code(DeviceResult::kCannotGenerate);
  }
}

}  // namespace

extern "C" {

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_DetectarECF(int32_t, int16_t* port, int32_t* speed) {
  return kvmfd::DetectPrinter(port, speed);
}

KVMFD_EXPORT uint8_t KVMFD_CALL KAVRO_ConectarECF(int32_t, uint8_t* record, int32_t size) {
  return kvmfd::ConnectPrinter(record, size);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_CapturarDispositivo(int32_t kind, int32_t, char* buffer,
                                                          int32_t size, int32_t, int32_t, int32_t) {
  return kvmfd::CapturePrinterMemory(kind, buffer, size);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ExtrairInformacoesECF(const char* path, uint8_t* record,
                                                            int32_t size, int32_t) {
  return Guarded(
      [&] { return kvmfd::ReadDumpIntoRecord(path, record, size, kvmfd::TrustedPublicKeys()); });
}

// The options argument selects nothing in this library: the file always holds every record
// type that the dumps have data for.
KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ArquivoEletronicoCOTEPE(const char* mfPath,
                                                              const char* mfdPath,
                                                              const char* output,
                                                              const char* startDate,
                                                              const char* endDate, int32_t) {
  return Guarded([&] {
    return kvmfd::WriteCotepeFile(mfPath, mfdPath, output, startDate, endDate,
                                  kvmfd::TrustedPublicKeys());
  });
}
}
