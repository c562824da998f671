#pragma once

// The library's own settings file, "KVMFD.INI", beside the library. It is read with the profile
// functions' rules (base/ini_file.h), once at every operation.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "device/device_result.h"
#include "kvmfd/dump_format.h"

namespace kvmfd {

inline constexpr const char* kSettingsFileName = "KVMFD.INI";

// It lies in the library's folder, the folder of the module that holds this code (the library,
// or a program linking it statically); in an installation, in the home that the maker's library
// shares with it; or in the folder that KVMFD_INI_FOLDER names (base/library_home.h).

// The settings file's path in `folder`.
std::string SettingsFilePath(const std::string& folder);

// The text of the settings file at `path`, in UTF-8 (base/ini_file.h's SettingsTextOfBytes: a
// byte order mark skipped, UTF-16 decoded); nothing when nothing at all is at that path.
// Anything else that cannot be read as settings (a folder, a device, a link to nothing, a file
// the user may not read, one larger than vizod::kMaxSettingsFileSize, bytes that hold no text)
// throws DeviceFailure with `refusal` and a reason that names the file, for the caller to ask for
// (KVMFD_MotivoUltimaFalha): settings the library cannot read must never count as no settings.
std::optional<std::string> ReadSettingsFile(const std::string& path, vizod::DeviceResult refusal);

// The text of "KVMFD.INI" in `folder`, as ReadSettingsFile reads it; empty when there is none.
std::string ReadSettingsText(const std::string& folder, vizod::DeviceResult refusal);

// A PEM public key is a few hundred bytes; a larger key file is passed over unread.
inline constexpr std::size_t kMaxKeyFileSize = 8 * 1024;

// The keys whose dumps the library accepts: every PEM public key file named in the settings'
// [Assinatura] section by a key starting "ChavePublica" (a path relative to the library's
// folder, or absolute), with the printers it signs for: the manufacturing serials, separated by
// commas, of the key "Impressoras" with the same ending ("ChavePublica1", "Impressoras1"); none
// named, any printer. Files that are not regular, are larger than kMaxKeyFileSize, cannot be
// read, hold a private key or no Ed25519 public key, or a key that IsUsablePublicKey refuses,
// are passed over. Only when there is no settings file at all is the sample printer's
// demonstration key trusted, so that the sample works out of the box; a settings file that names
// no key trusts none.
//
// Throws DeviceFailure kCannotGenerate, with a reason, when no key is named or none named is
// usable, when more than kMaxTrustedKeys keys are named, and for a settings file that
// ReadSettingsFile refuses.
std::vector<TrustedKey> TrustedKeysOfSettingsFile(const std::string& settingsPath);
// The same for "KVMFD.INI" in `settingsFolder`, by default the library's folder; a folder that
// cannot be told trusts nothing.
std::vector<TrustedKey> TrustedPublicKeys();
std::vector<TrustedKey> TrustedPublicKeys(const std::string& settingsFolder);

// Whether the last TrustedPublicKeys() on this thread trusted the demonstration key, because no
// settings file exists.
bool TrustsDemonstrationKey();

}  // namespace kvmfd
