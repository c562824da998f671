// The five exported C operations of the device library.
#define KVMFD_BUILDING 1
#include "device/kvmfd_api.h"
#include "kvmfd/serial_link.h"

extern "C" {

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_DetectarECF(int32_t, int16_t* port, int32_t* speed) {
  return kvmfd::DetectPrinter(port, speed);
}

KVMFD_EXPORT uint8_t KVMFD_CALL KAVRO_ConectarECF(int32_t, uint8_t* record, int32_t size) {
  return kvmfd::ConnectPrinter(record, size);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_CapturarDispositivo(int32_t kind, int32_t, char* buffer,
                                                          int32_t size, int32_t, int32_t,
                                                          int32_t) {
  return kvmfd::CapturePrinterMemory(kind, buffer, size);
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ExtrairInformacoesECF(const char*, uint8_t*, int32_t,
                                                            int32_t) {
  return 7;
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ArquivoEletronicoCOTEPE(const char*, const char*,
                                                              const char*, const char*,
                                                              const char*, int32_t) {
  return 7;
}
}
