#pragma once

// The Ato COTEPE/ICMS 17/04 electronic file of a period, written from a printer's two dumps.

#include <cstdint>
#include <span>
#include <string>

#include "kvmfd/dump_format.h"

namespace kvmfd {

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

// The whole operation behind the library's COTEPE export. Failures throw DeviceFailure:
// kInvalidArgument a missing argument; kInvalidDate a bad date text; kInvalidRange the start
// after the end; kSourceNotFound, kInvalidSource, kUnsigned, kBadSignature a dump that cannot be
// used (an MFD dump in the MF's place, or the other way round, is kInvalidSource);
// kDifferentPrinters dumps of two printers; kNoMovement nothing issued in the period;
// kBadSignature as well two dumps signed by different keys; kCannotGenerate a value its field
// cannot hold; kCannotOpenOutput the output cannot be written
// (nothing is left behind).
void WriteCotepeFile(const char* mfPath, const char* mfdPath, const char* outputPath,
                     const char* startText, const char* endText,
                     std::span<const TrustedKey> trusted);

}  // namespace kvmfd
