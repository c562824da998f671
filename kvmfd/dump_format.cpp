/*
 * Encodes MF and MFD dumps as a 12-byte header followed by the records, and reads them back with
 * signature checks. The header holds four magic bytes, the format version, the kind byte, a zero
 * byte and the little-endian body length. An optional trailing block holds an Ed25519 signature
 * over header and body. ReadDump checks the header, verifies the signature against at most
 * kMaxTrustedKeys keys, and parses the records. Only then does it refuse an unsigned dump or a key
 * not allowed for the printer's serial. The overloads without keys trust only the built-in
 * demonstration key.
 */
#include "kvmfd/dump_format.h"

#include <algorithm>
#include <memory>

#include "base/errors.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "kvmfd/byte_codec.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/dump_records.h"
#include "kvmfd/ed25519.h"

namespace kvmfd {

namespace {

constexpr std::array<uint8_t, 4> kMfMagic = {'K', 'V', 'M', 'F'};
constexpr std::array<uint8_t, 4> kMfdMagic = {'K', 'V', 'M', 'D'};
constexpr std::size_t kHeaderSize = 12;
constexpr uint16_t kEd25519 = 1;
constexpr std::size_t kSignatureSize = 64;
// A 2-byte algorithm, a 2-byte length, then the 64-byte signature: 68 bytes in all.
constexpr std::size_t kSignatureBlockSize = 4 + kSignatureSize;

const PublicKey kDemonstrationKey = {
    0x0a, 0x4a, 0xc3, 0x36, 0xc0, 0x33, 0x60, 0xb2, 0x73, 0xcd, 0xec, 0x6a, 0x51, 0x7c, 0x62, 0xc3,
    0x0f, 0x29, 0xbb, 0x26, 0x1f, 0x71, 0x85, 0x65, 0x9e, 0x3e, 0xd4, 0x11, 0xbf, 0xee, 0xe4, 0xf4};

// The header, then the memory's records; the header's body length is patched in after them.
template <typename Memory>
std::vector<uint8_t> Encode(const std::array<uint8_t, 4>& magic, MemoryKind kind,
                            const Memory& dump, void (*writeRecords)(ByteWriter&, const Memory&)) {
  ByteWriter w;
  w.Bytes(magic);
  w.U16(kDumpFormatVersion);
  w.U8(static_cast<uint8_t>(kind));
  // The reserved zero byte, then a zero placeholder at offset 8 for the body length, which is only
  // known after the records.
  w.U8(0);
  w.U32(0);
  writeRecords(w, dump);
  // The length excludes the header: 112 bytes in all give 100 at offset 8.
  w.PatchU32(8, static_cast<uint32_t>(w.size() - kHeaderSize));
  return std::move(w.bytes());
}

DeviceFailure Invalid(const std::string& what) {
  return DeviceFailure(DeviceResult::kInvalidSource, what);
}

const TrustedKey& DemonstrationTrust() {
  static const TrustedKey trust{kDemonstrationKey, {}};
  return trust;
}

bool SignsFor(const TrustedKey& key, const std::string& serial) {
  // A key with no serial list signs for any printer; otherwise the trimmed serial must match an
  // entry exactly.
  if (key.serials.empty()) return true;
  const std::string trimmed = vizod::Trim(serial);
  return std::find(key.serials.begin(), key.serials.end(), trimmed) != key.serials.end();
}

}  // namespace

const User* MfDump::FindUser(uint16_t number) const {
  // The first user with that number wins; later duplicates are never found.
  for (const auto& u : users)
    if (u.number == number) return &u;
  return nullptr;
}

const PublicKey& DemonstrationPublicKey() {
  return kDemonstrationKey;
}

std::vector<uint8_t> EncodeDump(const MfDump& dump) {
  return Encode(kMfMagic, MemoryKind::kMf, dump, WriteMfRecords);
}

std::vector<uint8_t> EncodeDump(const MfdDump& dump) {
  return Encode(kMfdMagic, MemoryKind::kMfd, dump, WriteMfdRecords);
}

Dump ReadDump(std::span<const uint8_t> bytes, std::span<const TrustedKey> trusted) {
  if (bytes.size() < kHeaderSize) throw Invalid("dump shorter than its header");
  ByteReader header(bytes.first(kHeaderSize));
  const auto magic = header.Bytes(4);
  const uint16_t version = header.U16();
  const uint8_t kindByte = header.U8();
  const uint8_t reserved = header.U8();
  const uint32_t bodyLength = header.U32();
  const bool isMf = std::equal(magic.begin(), magic.end(), kMfMagic.begin());
  const bool isMfd = std::equal(magic.begin(), magic.end(), kMfdMagic.begin());
  // The kind byte must agree with the magic. The body length must fit in what follows the header,
  // which keeps the subspans below in bounds; the subtraction cannot underflow after the size
  // check above.
  if ((!isMf && !isMfd) || version != kDumpFormatVersion || reserved != 0 ||
      kindByte != static_cast<uint8_t>(isMf ? MemoryKind::kMf : MemoryKind::kMfd) ||
      bodyLength > bytes.size() - kHeaderSize)
    throw Invalid("foreign dump header");

  const std::size_t signedLength = kHeaderSize + bodyLength;
  const auto body = bytes.subspan(kHeaderSize, bodyLength);
  // Bytes after the body; none means unsigned, which is refused only after parsing, so a malformed
  // body reports kInvalidSource first.
  const auto tail = bytes.subspan(signedLength);
  const TrustedKey* signer = nullptr;
  if (!tail.empty()) {
    // The block must be exactly 68 bytes; anything else after the body is refused.
    if (tail.size() != kSignatureBlockSize) throw Invalid("damaged signature block");
    ByteReader block(tail);
    const uint16_t algorithm = block.U16();
    const uint16_t length = block.U16();
    if (algorithm != kEd25519 || length != kSignatureSize) throw Invalid("unknown signature");
    const auto signature = block.Bytes(kSignatureSize);
    const auto signedPart = bytes.first(signedLength);
    // Keys beyond kMaxTrustedKeys are never tried.
    const auto tried = trusted.first(std::min(trusted.size(), kMaxTrustedKeys));
    // Each try hashes the whole dump: a request to stop is heard between them.
    const auto found = std::find_if(tried.begin(), tried.end(), [&](const TrustedKey& key) {
      ThrowIfCancelled();
      return VerifyEd25519(signedPart, signature, key.key);
    });
    if (found == tried.end())
      throw DeviceFailure(DeviceResult::kBadSignature, "signature not trusted");
    // The first key that verifies is taken as the signer.
    signer = &*found;
  }

  Dump dump;
  dump.kind = isMf ? MemoryKind::kMf : MemoryKind::kMfd;
  if (isMf)
    dump.mf = ParseMfRecords(body);
  else
    dump.mfd = ParseMfdRecords(body);
  // A failed parse leaves both memories empty.
  if (!dump.mf && !dump.mfd) throw Invalid("malformed records");
  if (signer == nullptr) throw DeviceFailure(DeviceResult::kUnsigned, "unsigned dump");
  if (!SignsFor(*signer, dump.mf ? dump.mf->id.serial : dump.mfd->serial))
    throw DeviceFailure(DeviceResult::kBadSignature, "key does not sign for this printer");
  // Kept so that WriteCotepeFile can require both dumps to share one signing key.
  dump.signer = signer->key;
  return dump;
}

Dump ReadDump(std::span<const uint8_t> bytes) {
  return ReadDump(bytes, std::span(&DemonstrationTrust(), 1));
}

Dump ReadDumpFile(const std::string& path, std::span<const TrustedKey> trusted) {
  // Reads at most kMaxDumpFileSize bytes; only an absent file maps to kSourceNotFound, any other
  // read failure to kInvalidSource.
  const vizod::WholeFileRead file = vizod::ReadWholeFile(path, kMaxDumpFileSize);
  if (file.status == vizod::ReadStatus::kAbsent)
    throw DeviceFailure(DeviceResult::kSourceNotFound, "no dump at " + path);
  if (file.status != vizod::ReadStatus::kRead) throw Invalid("unreadable dump " + path);
  // Checked between the file read and the signature checks.
  ThrowIfCancelled();
  return ReadDump(std::span(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()),
                  trusted);
}

Dump ReadDumpFile(const std::string& path) {
  return ReadDumpFile(path, std::span(&DemonstrationTrust(), 1));
}

std::vector<uint8_t> SignDumpWithPemText(std::span<const uint8_t> unsignedDump,
                                         const std::string& privateKeyPem) {
  const auto seed = PrivateSeedFromPem(privateKeyPem);
  if (!seed) throw vizod::UserError("Chave privada ilegível (esperado PEM Ed25519).");
  const auto signature = SignEd25519(unsignedDump, *seed);
  if (!signature) throw vizod::UserError("Falha ao assinar o arquivo de memória.");
  ByteWriter w;
  // The signature covers exactly the given bytes, and ReadDump verifies over header plus body; so
  // the input must be an encoded dump with no block, which is appended after it.
  w.Bytes(unsignedDump);
  w.U16(kEd25519);
  w.U16(static_cast<uint16_t>(kSignatureSize));
  w.Bytes(*signature);
  return std::move(w.bytes());
}

std::vector<uint8_t> SignDump(std::span<const uint8_t> unsignedDump,
                              const std::string& privateKeyPemPath) {
  try {
    // The first handler rethrows a FileError unchanged; only other UserErrors get the key file's
    // path appended.
    return SignDumpWithPemText(unsignedDump, vizod::ReadWholeFileOrThrow(privateKeyPemPath));
  } catch (const vizod::FileError&) {
    throw;
  } catch (const vizod::UserError& e) {
    throw vizod::UserError(std::string(e.what()) + " (" + privateKeyPemPath + ")");
  }
}

// Accepts either a public PEM or a private one, deriving the public key from a private seed.
std::optional<PublicKey> PublicKeyFromPem(const std::string& pem) {
  if (const auto key = PublicKeyFromPublicPem(pem)) return key;
  if (const auto seed = PrivateSeedFromPem(pem)) return PublicKeyOf(*seed);
  return std::nullopt;
}

}  // namespace kvmfd
