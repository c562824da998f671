// A device library that exports only two of the five operations; with NO_DEVICE_OPERATIONS, a
// library that exports none.
#define KVMFD_BUILDING 1
#include "device/kvmfd_api.h"

extern "C" {

#if defined(NO_DEVICE_OPERATIONS)
KVMFD_EXPORT int16_t KVMFD_CALL SomethingElse() {
  return 0;
}
#else

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_DetectarECF(int32_t, int16_t* port, int32_t* speed) {
  *port = 3;
  *speed = 115200;
  return 1;
}

KVMFD_EXPORT int16_t KVMFD_CALL KAVRO_ExtrairInformacoesECF(const char*, uint8_t*, int32_t,
                                                            int32_t) {
  return 2;
}
#endif
}
