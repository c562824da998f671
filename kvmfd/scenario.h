#pragma once

// The readable scenario from which the dump builder makes a printer's MF and MFD dumps: the
// printer, its users, and the documents it issued in order. The text is Windows-1252; texts of
// names and descriptions pass into the dumps byte for byte. docs/dump-formats.md describes it.

#include <string>

#include "kvmfd/dump_format.h"

namespace kvmfd {

struct Scenario {
  MfDump mf;
  MfdDump mfd;
};

// Throws vizod::UserError naming the line of the first mistake.
Scenario ParseScenario(const std::string& text);

// Whether a partial totaliser code belongs to a service (ISSQN) rather than to goods (ICMS).
bool IsServiceTotaliser(const std::string& code);

}  // namespace kvmfd
