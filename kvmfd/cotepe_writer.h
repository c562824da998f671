#pragma once

// The Ato COTEPE/ICMS 17/04 electronic file of a period, written from a printer's two dumps.

#include <cstdint>
#include <span>
#include <string>

#include "kvmfd/dump_format.h"

namespace kvmfd {

// The official length of each record type this library writes.
inline constexpr std::size_t kE01Length = 166, kE02Length = 272, kE12Length = 101, kE13Length = 72,
                             kE14Length = 191, kE15Length = 267, kE16Length = 90, kE21Length = 106;

// Dates are YYYYMMDD numbers; both ends of the period belong to it.
struct Period {
  uint32_t start = 0;
  uint32_t end = 0;
  bool Contains(uint32_t date) const { return date >= start && date <= end; }
};

// Whether the detail memory holds any document issued in the period.
bool HasMovement(const MfdDump& mfd, const Period& period);

// The file's text: records E01, E02, E12, E13, E14, E15, E16 and E21 (those the dumps hold data
// for), grouped by type in that order, each ended by CR LF.
std::string BuildCotepeText(const MfDump& mf, const MfdDump& mfd, const Period& period);

// The whole operation behind the library's COTEPE export, as a device result code: 0 written;
// 2 bad date text; 3 start after end; 7, 11, 27, 28 a dump that cannot be used; 29 dumps of two
// printers; 25 nothing issued in the period; 10 the output cannot be written (nothing left
// behind); 30 a missing argument.
int16_t WriteCotepeFile(const char* mfPath, const char* mfdPath, const char* outputPath,
                        const char* startText, const char* endText,
                        std::span<const PublicKey> trusted);

}  // namespace kvmfd
