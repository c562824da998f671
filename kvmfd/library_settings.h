#pragma once

// The library's own settings file, "KVMFD.INI", beside the library. It is read with the profile
// functions' rules (base/ini_file.h), afresh at every operation.

#include <string>
#include <vector>

#include "kvmfd/dump_format.h"

namespace kvmfd {

inline constexpr const char* kSettingsFileName = "KVMFD.INI";

// The library's folder is the folder of the module that holds this code: the library, or a
// program linking it statically (base/folders.h).

// The keys whose dumps the library accepts: the sample printer's demonstration key and every
// PEM public key file named in the settings' [Assinatura] section by a key starting
// "ChavePublica" (a path relative to the library's folder, or absolute). Files that cannot be
// read or hold no Ed25519 key are passed over.
std::vector<PublicKey> TrustedPublicKeys();
std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder);

}  // namespace kvmfd
