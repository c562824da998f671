#pragma once

// The printer's serial link, behind the library's three link operations.

#include <cstdint>

namespace kvmfd {

// Nonzero when a printer answered; `port` and `speed` then hold where and how fast.
int16_t DetectPrinter(int16_t* port, int32_t* speed);
// Nonzero when `record` (of `size` bytes, DeviceInfo layout) holds the printer's identification.
uint8_t ConnectPrinter(uint8_t* record, int32_t size);
// kind 2 MF, 1 MFD. 0 when the memory was captured into a dump file whose path is in `buffer`.
int16_t CapturePrinterMemory(int32_t kind, char* buffer, int32_t size);

}  // namespace kvmfd
