#pragma once

// The printer's two memory dumps as files: the MF dump (the fiscal memory: who the printer is and
// who its users are) and the MFD dump (the detail memory: every document the printer issued, in
// order). Both are little-endian binary files with a magic, a format version and an Ed25519
// signature over everything before it. docs/dump-formats.md describes the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/device_result.h"
#include "kvmfd/dump_contents.h"
#include "kvmfd/ed25519.h"

namespace kvmfd {

inline constexpr uint16_t kDumpFormatVersion = 1;
// Larger files are refused before they are read: a year of a busy printer is a few megabytes.
inline constexpr std::size_t kMaxDumpFileSize = 64u * 1024u * 1024u;

using vizod::DeviceResult;
using vizod::MemoryKind;

// The sample printer's demonstration key: what the library trusts out of the box.
const PublicKey& DemonstrationPublicKey();

// A key whose signatures are trusted, and the manufacturing serials of the printers it signs
// for; with no serial, it signs for any printer.
struct TrustedKey {
  PublicKey key{};
  std::vector<std::string> serials;
};

// A dump's signature is tried against every trusted key, and each try hashes the whole dump:
// the number of keys bounds the time a forged dump costs.
inline constexpr std::size_t kMaxTrustedKeys = 64;

// A good dump: its kind, the memory it holds and the key that signed it.
struct Dump {
  MemoryKind kind = MemoryKind::kMf;
  std::optional<MfDump> mf;    // for an MF dump
  std::optional<MfdDump> mfd;  // for an MFD dump
  PublicKey signer{};
};

// Parses and verifies a dump. The signature is checked against each trusted key in turn (only
// the first kMaxTrustedKeys); a dump is only parsed further once it is found whole and signed.
// A dump that cannot be used throws DeviceFailure (kvmfd/device_failure.h): kInvalidSource when
// it is truncated, foreign, of an unknown version or malformed; kUnsigned when it is well formed
// but carries no signature; kBadSignature when it is signed, but not by a trusted key, altered
// after signing, or signed by a key that names the printers it signs for and not this one; and
// a file that cannot be opened kSourceNotFound.
Dump ReadDump(std::span<const uint8_t> bytes, std::span<const TrustedKey> trusted);
Dump ReadDump(std::span<const uint8_t> bytes);  // trusts the demonstration key
Dump ReadDumpFile(const std::string& path, std::span<const TrustedKey> trusted);
Dump ReadDumpFile(const std::string& path);

// The dump's bytes without a signature; SignDump then appends one.
std::vector<uint8_t> EncodeDump(const MfDump& dump);
std::vector<uint8_t> EncodeDump(const MfdDump& dump);

// Appends the Ed25519 signature block made with the private key of a PEM file (or PEM text) to
// an unsigned dump. Throws vizod::UserError when the key cannot be read or is not Ed25519.
std::vector<uint8_t> SignDump(std::span<const uint8_t> unsignedDump,
                              const std::string& privateKeyPemPath);
std::vector<uint8_t> SignDumpWithPemText(std::span<const uint8_t> unsignedDump,
                                         const std::string& privateKeyPem);

// The public key of an Ed25519 key in PEM form (public or private); nothing when it is not one.
// For the dump builder and tests: the library trusts only public key files
// (PublicKeyFromPublicPem).
std::optional<PublicKey> PublicKeyFromPem(const std::string& pem);

}  // namespace kvmfd
