#pragma once

// The library's own settings file, "KVMFD.INI", beside the library. It is read with the profile
// functions' rules (base/ini_file.h), once at every operation.

#include <cstddef>
#include <string>
#include <vector>

#include "device/device_result.h"
#include "kvmfd/dump_format.h"

namespace kvmfd {

inline constexpr const char* kSettingsFileName = "KVMFD.INI";

// It lies in the library's folder, the folder of the module that holds this code (the library,
// or a program linking it statically); in an installation, in the home that the maker's library
// shares with it; or in the folder that KVMFD_INI_FOLDER names (base/library_home.h).

// A settings file is a few hundred bytes; a larger one is no settings file of ours.
inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

// The text of "KVMFD.INI" in `folder`; empty when there is none or it cannot be read. One
// larger than kMaxSettingsFileSize throws DeviceFailure with `refusal` and a reason that names
// the file, for the caller to ask for (KVMFD_MotivoUltimaFalha).
std::string ReadSettingsText(const std::string& folder, vizod::DeviceResult refusal);

// A PEM public key is a few hundred bytes; a larger key file is passed over unread.
inline constexpr std::size_t kMaxKeyFileSize = 8 * 1024;

// The keys whose dumps the library accepts: every PEM public key file named in the settings'
// [Assinatura] section by a key starting "ChavePublica" (a path relative to the library's
// folder, or absolute), with the printers it signs for: the manufacturing serials, separated by
// commas, of the key "Impressoras" with the same ending ("ChavePublica1", "Impressoras1"); none
// named, any printer. Files that are not regular, are larger than kMaxKeyFileSize, cannot be
// read, hold a private key or no Ed25519 public key, or a key that IsUsablePublicKey refuses,
// are passed over. Only when the settings name no key at all (no "KVMFD.INI", say) is the sample
// printer's demonstration key trusted, so that the sample works out of the box.
//
// Throws DeviceFailure kCannotGenerate, with a reason, when no named key is usable, when more
// than kMaxTrustedKeys keys are named, and for a settings file too large to be one.
std::vector<TrustedKey> TrustedPublicKeys();
std::vector<TrustedKey> TrustedPublicKeys(const std::string& settingsFolder);

}  // namespace kvmfd
