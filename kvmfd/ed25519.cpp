#include "kvmfd/ed25519.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kvmfd {

namespace {

// ---- the crypto library -------------------------------------------------------------------
//
// Signing and verifying go through the four calls of ed25519.h and nothing else. libgcrypt's own
// EdDSA calls (gcry_pk_sign, gcry_pk_verify) are not used: they take the message inside an
// S-expression, whose atoms cannot hold 64 KiB, and abort the process on longer messages, when a
// month of a busy printer is far more; and they abort as well on the neutral element as public
// key. So the scheme of RFC 8032 (5.1.5 to 5.1.7) is followed here step by step over the
// library's SHA-512, which streams any length, and its Ed25519 group arithmetic; the keys are
// checked before use, and the whole is tried on the RFC's own vectors before its first use.

// Ed25519 arithmetic came with 1.10.
constexpr const char* kGcryptVersion = "1.10.0";
constexpr std::size_t kEncodedSize = 32;

bool CryptoReady() {
  static const bool ready = [] {
    // A host program may have set the library up already; its settings stand.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;
    if (gcry_check_version(kGcryptVersion) == nullptr) return false;
    // Only the dump builder and the tests sign, with keys read from files on disk: locked memory
    // and constant-time arithmetic would protect nothing there. The library only verifies.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

struct MpiFree {
  void operator()(gcry_mpi_t m) const { gcry_mpi_release(m); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiFree>;

struct PointFree {
  void operator()(gcry_mpi_point_t p) const { gcry_mpi_point_release(p); }
};
using Point = std::unique_ptr<std::remove_pointer_t<gcry_mpi_point_t>, PointFree>;

struct ContextFree {
  void operator()(gcry_ctx_t c) const { gcry_ctx_release(c); }
};
using Context = std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, ContextFree>;

struct DigestFree {
  void operator()(gcry_md_hd_t h) const { gcry_md_close(h); }
};
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, DigestFree>;

using Sha512 = std::array<uint8_t, 64>;

// SHA-512 of the parts one after another.
std::optional<Sha512> HashOf(std::initializer_list<std::span<const uint8_t>> parts) {
  gcry_md_hd_t handle = nullptr;
  if (gcry_md_open(&handle, GCRY_MD_SHA512, 0) != 0) return std::nullopt;
  const Digest digest(handle);
  for (const auto& part : parts) gcry_md_write(handle, part.data(), part.size());
  const unsigned char* result = gcry_md_read(handle, GCRY_MD_SHA512);
  if (result == nullptr) return std::nullopt;
  Sha512 out;
  std::memcpy(out.data(), result, out.size());
  return out;
}

// The number whose little-endian bytes these are.
Mpi LittleEndianNumber(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> bigEndian(bytes.rbegin(), bytes.rend());
  gcry_mpi_t number = nullptr;
  if (gcry_mpi_scan(&number, GCRYMPI_FMT_USG, bigEndian.data(), bigEndian.size(), nullptr) != 0)
    return nullptr;
  return Mpi(number);
}

// The 32 little-endian bytes of a number below 2^256.
bool LittleEndianBytes(gcry_mpi_t number, std::span<uint8_t, kEncodedSize> into) {
  std::array<uint8_t, kEncodedSize> bigEndian{};
  std::size_t length = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian.data(), bigEndian.size(), &length, number) != 0)
    return false;
  std::fill(into.begin(), into.end(), 0);
  for (std::size_t i = 0; i < length; ++i) into[i] = bigEndian[length - 1 - i];
  return true;
}

// The group of Ed25519: its base point and its order L.
class Curve {
 public:
  bool Open() {
    gcry_ctx_t context = nullptr;
    if (!CryptoReady() || gcry_mpi_ec_new(&context, nullptr, "Ed25519") != 0) return false;
    context_.reset(context);
    base_.reset(gcry_mpi_ec_get_point("g", context, 1));
    order_.reset(gcry_mpi_ec_get_mpi("n", context, 1));
    return base_ && order_;
  }

  gcry_mpi_t order() const { return order_.get(); }

  Point Times(gcry_mpi_t scalar, gcry_mpi_point_t point) const {
    Point result(gcry_mpi_point_new(0));
    gcry_mpi_ec_mul(result.get(), scalar, point, context_.get());
    return result;
  }
  Point TimesBase(gcry_mpi_t scalar) const { return Times(scalar, base_.get()); }

  Point Minus(gcry_mpi_point_t a, gcry_mpi_point_t b) const {
    Point result(gcry_mpi_point_new(0));
    gcry_mpi_ec_sub(result.get(), a, b, context_.get());
    return result;
  }

  // RFC 8032 5.1.3; nothing for bytes that are no point of the curve.
  Point Decode(std::span<const uint8_t> encoded) const {
    Mpi value(gcry_mpi_set_opaque_copy(nullptr, encoded.data(),
                                       static_cast<unsigned>(encoded.size() * 8)));
    Point result(gcry_mpi_point_new(0));
    if (!value || gcry_mpi_ec_decode_point(result.get(), value.get(), context_.get()) != 0)
      return nullptr;
    return result;
  }

  // RFC 8032 5.1.2: y little-endian, the low bit of x in the top bit.
  bool Encode(gcry_mpi_point_t point, std::span<uint8_t, kEncodedSize> into) const {
    const Mpi x(gcry_mpi_new(0)), y(gcry_mpi_new(0));
    if (gcry_mpi_ec_get_affine(x.get(), y.get(), point, context_.get()) != 0) return false;
    if (!LittleEndianBytes(y.get(), into)) return false;
    if (gcry_mpi_test_bit(x.get(), 0)) into[kEncodedSize - 1] |= 0x80;
    return true;
  }

  // A hash read as a little-endian number, reduced modulo L.
  Mpi Reduce(const Sha512& hash) const {
    Mpi number = LittleEndianNumber(hash);
    if (number) gcry_mpi_mod(number.get(), number.get(), order_.get());
    return number;
  }

 private:
  Context context_;
  Point base_;
  Mpi order_;
};

// The secret scalar and the prefix that RFC 8032 5.1.5 derives from the seed.
struct ExpandedSeed {
  Mpi scalar;
  std::array<uint8_t, 32> prefix{};
};

std::optional<ExpandedSeed> Expand(const PrivateSeed& seed) {
  auto hash = HashOf({seed});
  if (!hash) return std::nullopt;
  (*hash)[0] &= 248;
  (*hash)[31] &= 127;
  (*hash)[31] |= 64;
  ExpandedSeed expanded;
  expanded.scalar = LittleEndianNumber(std::span(*hash).first(32));
  std::copy(hash->begin() + 32, hash->end(), expanded.prefix.begin());
  if (!expanded.scalar) return std::nullopt;
  return expanded;
}

// ---- DER, as far as RFC 8410's key forms need it ------------------------------------------

constexpr uint8_t kSequence = 0x30, kInteger = 0x02, kBitString = 0x03, kOctetString = 0x04,
                  kObjectId = 0x06;
// 1.3.101.112, id-Ed25519.
constexpr std::array<uint8_t, 3> kEd25519Oid = {0x2b, 0x65, 0x70};

class DerReader {
 public:
  explicit DerReader(std::span<const uint8_t> bytes) : rest_(bytes) {}
  bool AtEnd() const { return rest_.empty(); }

  // The contents of the next element when it has this tag.
  std::optional<std::span<const uint8_t>> Read(uint8_t tag) {
    if (rest_.size() < 2 || rest_[0] != tag) return std::nullopt;
    std::size_t length = rest_[1];
    std::size_t header = 2;
    if (length & 0x80) {
      const std::size_t count = length & 0x7f;
      if (count == 0 || count > 2 || rest_.size() < 2 + count) return std::nullopt;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | rest_[2 + i];
      header += count;
    }
    if (rest_.size() - header < length) return std::nullopt;
    const auto contents = rest_.subspan(header, length);
    rest_ = rest_.subspan(header + length);
    return contents;
  }

 private:
  std::span<const uint8_t> rest_;
};

bool Equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// AlgorithmIdentifier with the Ed25519 identifier and no parameters.
bool ReadEd25519Algorithm(DerReader& outer) {
  const auto algorithm = outer.Read(kSequence);
  if (!algorithm) return false;
  DerReader inner(*algorithm);
  const auto oid = inner.Read(kObjectId);
  return oid && Equal(*oid, kEd25519Oid) && inner.AtEnd();
}

std::optional<PrivateSeed> SeedFromPkcs8(std::span<const uint8_t> der) {
  DerReader top(der);
  const auto info = top.Read(kSequence);
  if (!info || !top.AtEnd()) return std::nullopt;
  DerReader fields(*info);
  // Version 0, or 1 when an optional public key follows the seed; what follows is not needed.
  const auto version = fields.Read(kInteger);
  if (!version || version->size() != 1 || (*version)[0] > 1) return std::nullopt;
  if (!ReadEd25519Algorithm(fields)) return std::nullopt;
  const auto wrapped = fields.Read(kOctetString);
  if (!wrapped) return std::nullopt;
  DerReader inner(*wrapped);
  const auto seed = inner.Read(kOctetString);
  if (!seed || seed->size() != PrivateSeed{}.size() || !inner.AtEnd()) return std::nullopt;
  PrivateSeed result;
  std::copy(seed->begin(), seed->end(), result.begin());
  return result;
}

std::optional<PublicKey> KeyFromSpki(std::span<const uint8_t> der) {
  DerReader top(der);
  const auto info = top.Read(kSequence);
  if (!info || !top.AtEnd()) return std::nullopt;
  DerReader fields(*info);
  if (!ReadEd25519Algorithm(fields)) return std::nullopt;
  const auto bits = fields.Read(kBitString);
  if (!bits || bits->size() != 1 + PublicKey{}.size() || (*bits)[0] != 0 || !fields.AtEnd())
    return std::nullopt;
  PublicKey result;
  std::copy(bits->begin() + 1, bits->end(), result.begin());
  return result;
}

std::vector<uint8_t> Pkcs8Of(const PrivateSeed& seed) {
  std::vector<uint8_t> der = {kSequence,    0x2e,      kInteger,     0x01, 0x00, kSequence,
                              0x05,         kObjectId, 0x03,         0x2b, 0x65, 0x70,
                              kOctetString, 0x22,      kOctetString, 0x20};
  der.insert(der.end(), seed.begin(), seed.end());
  return der;
}

std::vector<uint8_t> SpkiOf(const PublicKey& key) {
  std::vector<uint8_t> der = {kSequence, 0x2a, kSequence, 0x05,       kObjectId, 0x03,
                              0x2b,      0x65, 0x70,      kBitString, 0x21,      0x00};
  der.insert(der.end(), key.begin(), key.end());
  return der;
}

// ---- PEM ----------------------------------------------------------------------------------

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const auto value = kBase64.find(c);
    if (value == std::string_view::npos || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1 || (count == 0 && padding != 0) || (count != 0 && count + padding != 4))
    return std::nullopt;
  if (count >= 2) out.push_back(static_cast<uint8_t>(bits >> (count == 2 ? 4 : 10)));
  if (count == 3) out.push_back(static_cast<uint8_t>(bits >> 2));
  return out;
}

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(kBase64[(v >> shift) & 0x3f]);
  }
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (left == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out.push_back(kBase64[(v >> 18) & 0x3f]);
    out.push_back(kBase64[(v >> 12) & 0x3f]);
    out.push_back(left == 2 ? kBase64[(v >> 6) & 0x3f] : '=');
    out.push_back('=');
  }
  return out;
}

// The decoded contents of the first block with this label.
std::optional<std::vector<uint8_t>> PemBlock(const std::string& pem, std::string_view label) {
  const std::string begin = "-----BEGIN " + std::string(label) + "-----";
  const std::string end = "-----END " + std::string(label) + "-----";
  const auto start = pem.find(begin);
  if (start == std::string::npos) return std::nullopt;
  const auto body = start + begin.size();
  const auto stop = pem.find(end, body);
  if (stop == std::string::npos) return std::nullopt;
  return DecodeBase64(std::string_view(pem).substr(body, stop - body));
}

std::string Pem(std::string_view label, std::span<const uint8_t> der) {
  const std::string base64 = EncodeBase64(der);
  std::string out = "-----BEGIN " + std::string(label) + "-----\n";
  for (std::size_t i = 0; i < base64.size(); i += 64) out += base64.substr(i, 64) + "\n";
  return out + "-----END " + std::string(label) + "-----\n";
}

// ---- keys and the scheme ------------------------------------------------------------------

std::optional<PublicKey> PublicKeyOfSeed(const PrivateSeed& seed) {
  Curve curve;
  if (!curve.Open()) return std::nullopt;
  const auto expanded = Expand(seed);
  if (!expanded) return std::nullopt;
  PublicKey key{};
  if (!curve.Encode(curve.TimesBase(expanded->scalar.get()).get(), key)) return std::nullopt;
  return key;
}

// The y of the eight points of small order (1, 2, 4 and 8): the neutral element, y = p - 1,
// y = 0 and the two of order 8. With such a key [k]A vanishes under the cofactor, so that a
// signature with S = 0 and R the right small point verifies any message: with the neutral
// element, R = the neutral element does it. They are refused by their bytes, before the crypto
// library does arithmetic on them: some of them make it abort.
constexpr std::array<std::array<uint8_t, kEncodedSize>, 5> kSmallOrderY = {{
    {0x01},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0x00},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4,
     0x89, 0xf2, 0xef, 0x98, 0xf0, 0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6,
     0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b,
     0x76, 0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39,
     0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
}};

// Whether y, the low 255 bits, lies below p = 2^255 - 19: the one encoding of its point. Every
// y at or above p names a point that a smaller y names too.
bool CanonicalY(const PublicKey& key) {
  if ((key[31] & 0x7f) != 0x7f) return true;
  for (std::size_t i = 1; i < 31; ++i)
    if (key[i] != 0xff) return true;
  return key[0] < 0xed;
}

// A point usable as a public key, or nothing: its bytes the one encoding of a point of the curve
// and the point not of small order. The sign bit needs no check of its own: only the two points
// with x = 0 could carry a wrong one, and both are of small order.
Point UsableKeyPoint(const Curve& curve, const PublicKey& key) {
  if (!CanonicalY(key)) return nullptr;
  PublicKey y = key;
  y[31] &= 0x7f;
  for (const auto& small : kSmallOrderY)
    if (y == small) return nullptr;
  return curve.Decode(key);
}

bool Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature,
            const PublicKey& key) {
  Curve curve;
  if (signature.size() != Signature{}.size() || !curve.Open()) return false;
  const auto r = signature.first(kEncodedSize);
  const Mpi s = LittleEndianNumber(signature.last(kEncodedSize));
  // S at or above L would let one signature have many forms.
  if (!s || gcry_mpi_cmp(s.get(), curve.order()) >= 0) return false;
  const Point a = UsableKeyPoint(curve, key);
  if (!a) return false;
  const auto hash = HashOf({r, key, message});
  if (!hash) return false;
  const Mpi k = curve.Reduce(*hash);
  if (!k) return false;
  // [S]B = R + [k]A, checked as the encoding of [S]B - [k]A against R's bytes.
  const Point expected =
      curve.Minus(curve.TimesBase(s.get()).get(), curve.Times(k.get(), a.get()).get());
  std::array<uint8_t, kEncodedSize> encoded{};
  return curve.Encode(expected.get(), encoded) &&
         std::equal(encoded.begin(), encoded.end(), r.begin());
}

std::optional<Signature> Sign(std::span<const uint8_t> message, const PrivateSeed& seed) {
  Curve curve;
  if (!curve.Open()) return std::nullopt;
  const auto expanded = Expand(seed);
  if (!expanded) return std::nullopt;
  PublicKey a{};
  if (!curve.Encode(curve.TimesBase(expanded->scalar.get()).get(), a)) return std::nullopt;
  const auto nonceHash = HashOf({expanded->prefix, message});
  if (!nonceHash) return std::nullopt;
  const Mpi nonce = curve.Reduce(*nonceHash);
  Signature signature{};
  const auto r = std::span(signature).first<kEncodedSize>();
  if (!nonce || !curve.Encode(curve.TimesBase(nonce.get()).get(), r)) return std::nullopt;
  const auto hash = HashOf({r, a, message});
  if (!hash) return std::nullopt;
  const Mpi k = curve.Reduce(*hash);
  if (!k) return std::nullopt;
  // S = (nonce + k * a) mod L
  const Mpi s(gcry_mpi_new(0));
  gcry_mpi_mulm(s.get(), k.get(), expanded->scalar.get(), curve.order());
  gcry_mpi_addm(s.get(), s.get(), nonce.get(), curve.order());
  if (!LittleEndianBytes(s.get(), std::span(signature).last<kEncodedSize>())) return std::nullopt;
  return signature;
}

template <std::size_t N>
constexpr std::array<uint8_t, N> FromHex(const char (&hex)[2 * N + 1]) {
  auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  std::array<uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i)
    bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return bytes;
}

// RFC 8032, 7.1, test 2: a key pair, a one-byte message and its signature.
constexpr auto kVectorSeed =
    FromHex<32>("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
constexpr auto kVectorKey =
    FromHex<32>("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
constexpr std::array<uint8_t, 1> kVectorMessage = {0x72};
constexpr auto kVectorSignature = FromHex<64>(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0"
    "f11d8c387b2eaeb4302aeeb00d291612bb0c00");

// The published key, signature and verdicts come out of this code, and the neutral key is
// refused; otherwise nothing is signed nor verified at all.
bool SchemeWorks() {
  static const bool works = [] {
    if (PublicKeyOfSeed(kVectorSeed) != kVectorKey) return false;
    if (Sign(kVectorMessage, kVectorSeed) != kVectorSignature) return false;
    if (!Verify(kVectorMessage, kVectorSignature, kVectorKey)) return false;
    const std::array<uint8_t, 1> other = {0x73};
    if (Verify(other, kVectorSignature, kVectorKey)) return false;
    const PublicKey neutral = {1};
    Signature trivial{};
    trivial[0] = 1;
    return !Verify(kVectorMessage, trivial, neutral);
  }();
  return works;
}

}  // namespace

bool VerifyEd25519(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                   const PublicKey& key) {
  return SchemeWorks() && Verify(message, signature, key);
}

std::optional<Signature> SignEd25519(std::span<const uint8_t> message, const PrivateSeed& seed) {
  if (!SchemeWorks()) return std::nullopt;
  return Sign(message, seed);
}

bool IsUsablePublicKey(const PublicKey& key) {
  Curve curve;
  return SchemeWorks() && curve.Open() && UsableKeyPoint(curve, key) != nullptr;
}

std::optional<PublicKey> PublicKeyOf(const PrivateSeed& seed) {
  if (!SchemeWorks()) return std::nullopt;
  return PublicKeyOfSeed(seed);
}

std::optional<PrivateSeed> NewPrivateSeed() {
  if (!CryptoReady()) return std::nullopt;
  PrivateSeed seed{};
  gcry_randomize(seed.data(), seed.size(), GCRY_STRONG_RANDOM);
  return seed;
}

std::optional<PrivateSeed> PrivateSeedFromPem(const std::string& pem) {
  const auto der = PemBlock(pem, "PRIVATE KEY");
  return der ? SeedFromPkcs8(*der) : std::nullopt;
}

std::optional<PublicKey> PublicKeyFromPublicPem(const std::string& pem) {
  // Whoever keeps a private key among the trusted keys has it where others read it.
  if (pem.find("PRIVATE KEY") != std::string::npos) return std::nullopt;
  const auto der = PemBlock(pem, "PUBLIC KEY");
  return der ? KeyFromSpki(*der) : std::nullopt;
}

std::string PrivateKeyPem(const PrivateSeed& seed) {
  return Pem("PRIVATE KEY", Pkcs8Of(seed));
}

std::string PublicKeyPem(const PublicKey& key) {
  return Pem("PUBLIC KEY", SpkiOf(key));
}

}  // namespace kvmfd
