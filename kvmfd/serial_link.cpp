#include "kvmfd/serial_link.h"

namespace kvmfd {

// No serial link yet: no printer is ever found.
int16_t DetectPrinter(int16_t*, int32_t*) { return 0; }
uint8_t ConnectPrinter(uint8_t*, int32_t) { return 0; }
int16_t CapturePrinterMemory(int32_t, char*, int32_t) { return 17; }

}  // namespace kvmfd
