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
#include <variant>
#include <vector>

#include "kvmfd/ed25519.h"

namespace kvmfd {

inline constexpr uint16_t kDumpFormatVersion = 1;
// Larger files are refused before they are read: a year of a busy printer is a few megabytes.
inline constexpr std::size_t kMaxDumpFileSize = 64u * 1024u * 1024u;

// What a dump read gives; the values are the device library's result codes.
enum class DumpStatus : int16_t {
  kOk = 0,
  kMissing = 7,        // the file cannot be opened
  kInvalid = 11,       // truncated, foreign, unknown version or malformed contents
  kUnsigned = 27,      // well formed but carries no signature
  kBadSignature = 28,  // signed, but not by a trusted key or altered after signing
};

// The values are those the library's dump read answers with.
enum class DumpKind : uint8_t { kMfd = 1, kMf = 2 };

// Dates are YYYYMMDD and times HHMMSS as plain numbers (20261103, 143005); amounts are whole
// centavos; percentages are hundredths of a percent.

struct Identification {
  std::string serial;    // manufacturing serial number (FAB)
  std::string mfLetter;  // letter of an additional fiscal memory, empty when none
  std::string ecfType = "ECF-IF";
  std::string brand;
  std::string model;
  std::string firmware;  // basic-software version
  uint32_t firmwareDate = 0;
  uint32_t firmwareTime = 0;
  uint16_t sequence = 0;  // the printer's number in the shop
  std::string mfdSerial;
};

struct User {
  uint16_t number = 0;  // users are numbered from 1
  std::string cnpj;
  std::string ie;
  std::string im;
  std::string name;     // Windows-1252 bytes
  std::string address;  // Windows-1252 bytes
  uint32_t registrationDate = 0;
  uint32_t registrationTime = 0;
  uint32_t cro = 0;  // restart counter at registration
  uint64_t grandTotal = 0;
};

struct MfDump {
  Identification id;
  std::vector<User> users;
  uint16_t currentUser = 0;

  const User* FindUser(uint16_t number) const;
};

struct CouponItem {
  uint16_t number = 0;
  std::string code;
  std::string description;  // Windows-1252 bytes
  uint32_t quantity = 0;    // with quantityDecimals implied decimals
  uint8_t quantityDecimals = 0;
  std::string unit;
  uint64_t unitPrice = 0;  // with priceDecimals implied decimals, in reais
  uint8_t priceDecimals = 2;
  uint64_t discount = 0;
  uint64_t surcharge = 0;
  uint64_t netTotal = 0;
  std::string totaliser;  // partial totaliser code: 01T1800, 02S0500, F1, I1, N1, FS1 ...
  char cancel = 'N';      // N, S cancelled, P partially cancelled
  uint32_t cancelledQuantity = 0;
  uint64_t cancelledAmount = 0;
  uint64_t cancelledSurcharge = 0;
  char rounding = 'T';  // A rounded, T truncated
};

struct Payment {
  std::string means;  // "Dinheiro", "Cartão Crédito" ... (Windows-1252 bytes)
  uint64_t amount = 0;
  char reversal = 'N';  // N, S reversed, P partially reversed
  uint64_t reversedAmount = 0;
};

struct Coupon {
  uint16_t user = 0;
  uint32_t ccf = 0;
  uint32_t coo = 0;
  uint32_t date = 0;
  uint32_t time = 0;
  uint64_t subtotal = 0;
  uint64_t discount = 0;  // centavos when discountType is V, hundredths of a percent when P
  char discountType = 'V';
  uint64_t surcharge = 0;  // likewise, by surchargeType
  char surchargeType = 'V';
  uint64_t netTotal = 0;
  bool cancelled = false;
  uint64_t cancelledSurcharge = 0;
  char order = 'D';         // D discount first, A surcharge first
  std::string buyerName;    // Windows-1252 bytes, empty for an anonymous buyer
  std::string buyerNumber;  // CPF or CNPJ digits, empty for an anonymous buyer
  std::vector<CouponItem> items;
  std::vector<Payment> payments;
};

struct Totaliser {
  std::string code;
  uint64_t amount = 0;
};

struct ZReduction {
  uint16_t user = 0;
  uint32_t crz = 0;
  uint32_t coo = 0;
  uint32_t cro = 0;
  uint32_t movementDate = 0;
  uint32_t date = 0;
  uint32_t time = 0;
  uint64_t grossSales = 0;
  bool issqnDiscount = false;
  std::vector<Totaliser> totalisers;
};

// Any other document: reading X, non-fiscal receipts, cancellations and the like.
struct OtherDocument {
  uint16_t user = 0;
  uint32_t coo = 0;
  uint32_t gnf = 0;
  uint32_t grg = 0;
  uint32_t cdc = 0;
  uint32_t crz = 0;
  std::string symbol;  // MF, RZ, LX, CM, RV, CC, CN, NC, RG
  uint32_t date = 0;
  uint32_t time = 0;
};

using Document = std::variant<Coupon, ZReduction, OtherDocument>;

struct MfdDump {
  // Which printer the detail memory belongs to; must match the MF dump's identification.
  std::string serial;
  std::string mfdSerial;
  std::string model;
  std::vector<Document> documents;  // in the order the printer issued them
};

// The sample printer's demonstration key: what the library trusts out of the box.
const PublicKey& DemonstrationPublicKey();

struct DumpReadResult {
  DumpStatus status = DumpStatus::kInvalid;
  std::optional<DumpKind> kind;  // set when status is kOk
  std::optional<MfDump> mf;      // set for a good MF dump
  std::optional<MfdDump> mfd;    // set for a good MFD dump
};

// Parses and verifies a dump. The signature is checked against each trusted key in turn; a dump
// is only parsed further once it is found whole and signed. Never throws on bad input.
DumpReadResult ReadDump(std::span<const uint8_t> bytes, std::span<const PublicKey> trusted);
DumpReadResult ReadDump(std::span<const uint8_t> bytes);  // trusts the demonstration key
DumpReadResult ReadDumpFile(const std::string& path, std::span<const PublicKey> trusted);
DumpReadResult ReadDumpFile(const std::string& path);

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
std::optional<PublicKey> PublicKeyFromPem(const std::string& pem);

// Writes a file whole or not at all (temporary file beside it, then rename). Throws
// vizod::FileError.
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace kvmfd
