#pragma once

// The readable scenario from which the dump builder makes a printer's MF and MFD dumps: the
// printer, its users, and the documents it issued in order. The text is Windows-1252; texts of
// names and descriptions pass into the dumps byte for byte. docs/dump-formats.md describes it.

#include <string>

#include "formats/cotepe.h"
#include "kvmfd/dump_format.h"

namespace kvmfd {

struct Scenario {
  MfDump mf;
  MfdDump mfd;
};

// Throws vizod::UserError naming the line of the first mistake.
Scenario ParseScenario(const std::string& text);

using vizod::cotepe::IsServiceTotaliser;

}  // namespace kvmfd
