#pragma once

// The library's own settings file, "KVMFD.INI", beside the library.

#include <optional>
#include <string>
#include <vector>

#include "kvmfd/dump_format.h"

namespace kvmfd {

inline constexpr const char* kSettingsFileName = "KVMFD.INI";

// The folder of the module that holds this code (the library, or a program linking it
// statically), with a trailing separator; empty when unknown.
std::string LibraryFolder();

// A value of an INI text: section and key compared without regard to case, blanks around the
// value removed. Nothing when the key is absent.
std::optional<std::string> IniValue(const std::string& iniText, const std::string& section,
                                    const std::string& key);

// The keys whose dumps the library accepts: the sample printer's demonstration key and every
// PEM public key file named in the settings' [Assinatura] section by a key starting
// "ChavePublica" (a path relative to the library's folder, or absolute). Files that cannot be
// read or hold no Ed25519 key are passed over.
std::vector<PublicKey> TrustedPublicKeys();
std::vector<PublicKey> TrustedPublicKeys(const std::string& settingsFolder);

}  // namespace kvmfd
