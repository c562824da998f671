#pragma once

// The library's own settings file, "KVMFD.INI", beside the library. It is read with the profile
// functions' rules (base/ini_file.h), afresh at every operation.

#include <cstddef>
#include <string>
#include <vector>

#include "kvmfd/dump_format.h"

namespace kvmfd {

inline constexpr const char* kSettingsFileName = "KVMFD.INI";

// The library's folder is the folder of the module that holds this code: the library, or a
// program linking it statically (base/folders.h).

// A PEM public key is a few hundred bytes; a larger key file is passed over unread.
inline constexpr std::size_t kMaxKeyFileSize = 8 * 1024;

// The keys whose dumps the library accepts: every PEM public key file named in the settings'
// [Assinatura] section by a key starting "ChavePublica" (a path relative to the library's
// folder, or absolute). Files that are not regular, are larger than kMaxKeyFileSize, cannot be
// read or hold no Ed25519 key are passed over; when none is left, no dump is trusted. Only when
// the settings name no key at all (no "KVMFD.INI", say) is the sample printer's demonstration
// key trusted, so that the sample works out of the box.
std::vector<PublicKey> TrustedPublicKeys();
std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder);

}  // namespace kvmfd
