#include "kvmfd/dump_format.h"

#include "convert/whole_file_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "convert/errors.h"
#include "kvmfd/byte_codec.h"
#include "kvmfd/ed25519.h"

namespace kvmfd {

namespace {

constexpr std::array<uint8_t, 4> kMfMagic = {'K', 'V', 'M', 'F'};
constexpr std::array<uint8_t, 4> kMfdMagic = {'K', 'V', 'M', 'D'};
constexpr std::size_t kHeaderSize = 12;
constexpr uint16_t kEd25519 = 1;
constexpr std::size_t kSignatureSize = 64;
constexpr std::size_t kSignatureBlockSize = 4 + kSignatureSize;

enum Tag : uint8_t {
  kTagIdentification = 0x01,
  kTagUser = 0x02,
  kTagCurrentUser = 0x03,
  kTagMfdIdentification = 0x10,
  kTagCoupon = 0x11,
  kTagZReduction = 0x12,
  kTagOtherDocument = 0x13,
};

// Printers count documents with six digits and state amounts within the widths of the electronic
// file; anything larger is a damaged dump, refused rather than written cut.
constexpr uint64_t kMax6 = 999999;
constexpr uint64_t kMax7 = 9999999;
constexpr uint64_t kMax8 = 99999999;
constexpr uint64_t kMax13 = 9999999999999ULL;
constexpr uint64_t kMax14 = 99999999999999ULL;
constexpr uint64_t kMax18 = 999999999999999999ULL;

const PublicKey kDemonstrationKey = {
    0x0a, 0x4a, 0xc3, 0x36, 0xc0, 0x33, 0x60, 0xb2, 0x73, 0xcd, 0xec, 0x6a, 0x51, 0x7c, 0x62, 0xc3,
    0x0f, 0x29, 0xbb, 0x26, 0x1f, 0x71, 0x85, 0x65, 0x9e, 0x3e, 0xd4, 0x11, 0xbf, 0xee, 0xe4, 0xf4};

// ---- field checks -------------------------------------------------------------------------

bool IsDate(uint32_t v) {
  const std::chrono::year_month_day d{std::chrono::year(static_cast<int>(v / 10000)),
                                      std::chrono::month(v / 100 % 100), std::chrono::day(v % 100)};
  return v >= 19000101 && v <= 99991231 && d.ok();
}
bool IsDateOrUnset(uint32_t v) {
  return v == 0 || IsDate(v);
}
bool IsTime(uint32_t v) {
  return v / 10000 < 24 && v / 100 % 100 < 60 && v % 100 < 60;
}
bool OneOf(char c, const char* allowed) {
  return c != 0 && std::string_view(allowed).find(c) != std::string_view::npos;
}
bool IsDigits(const std::string& s, std::size_t maxWidth) {
  return s.size() <= maxWidth &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool IsUserNumber(uint16_t n) {
  return n >= 1 && n <= 99;
}

// ---- writing ------------------------------------------------------------------------------

// Writes one tagged record; the body is written by `fill` and its length patched in after.
template <typename Fill>
void Record(ByteWriter& w, Tag tag, Fill fill) {
  w.U8(tag);
  const std::size_t lengthAt = w.size();
  w.U32(0);
  const std::size_t start = w.size();
  fill();
  w.PatchU32(lengthAt, static_cast<uint32_t>(w.size() - start));
}

void Header(ByteWriter& w, const std::array<uint8_t, 4>& magic, DumpKind kind) {
  w.Bytes(magic);
  w.U16(kDumpFormatVersion);
  w.U8(static_cast<uint8_t>(kind));
  w.U8(0);
  w.U32(0);  // body length, patched when the body is written
}

void FinishBody(ByteWriter& w) {
  w.PatchU32(8, static_cast<uint32_t>(w.size() - kHeaderSize));
}

void WriteItem(ByteWriter& w, const CouponItem& i) {
  w.U16(i.number);
  w.Text(i.code);
  w.Text(i.description);
  w.U32(i.quantity);
  w.U8(i.quantityDecimals);
  w.Text(i.unit);
  w.U64(i.unitPrice);
  w.U8(i.priceDecimals);
  w.U64(i.discount);
  w.U64(i.surcharge);
  w.U64(i.netTotal);
  w.Text(i.totaliser);
  w.Char(i.cancel);
  w.U32(i.cancelledQuantity);
  w.U64(i.cancelledAmount);
  w.U64(i.cancelledSurcharge);
  w.Char(i.rounding);
}

void WritePayment(ByteWriter& w, const Payment& p) {
  w.Text(p.means);
  w.U64(p.amount);
  w.Char(p.reversal);
  w.U64(p.reversedAmount);
}

void WriteCoupon(ByteWriter& w, const Coupon& c) {
  w.U16(c.user);
  w.U32(c.ccf);
  w.U32(c.coo);
  w.U32(c.date);
  w.U32(c.time);
  w.U64(c.subtotal);
  w.U64(c.discount);
  w.Char(c.discountType);
  w.U64(c.surcharge);
  w.Char(c.surchargeType);
  w.U64(c.netTotal);
  w.Bool(c.cancelled);
  w.U64(c.cancelledSurcharge);
  w.Char(c.order);
  w.Text(c.buyerName);
  w.Text(c.buyerNumber);
  w.U16(static_cast<uint16_t>(c.items.size()));
  for (const auto& item : c.items) WriteItem(w, item);
  w.U16(static_cast<uint16_t>(c.payments.size()));
  for (const auto& payment : c.payments) WritePayment(w, payment);
}

void WriteZReduction(ByteWriter& w, const ZReduction& z) {
  w.U16(z.user);
  w.U32(z.crz);
  w.U32(z.coo);
  w.U32(z.cro);
  w.U32(z.movementDate);
  w.U32(z.date);
  w.U32(z.time);
  w.U64(z.grossSales);
  w.Bool(z.issqnDiscount);
  w.U16(static_cast<uint16_t>(z.totalisers.size()));
  for (const auto& t : z.totalisers) {
    w.Text(t.code);
    w.U64(t.amount);
  }
}

void WriteOtherDocument(ByteWriter& w, const OtherDocument& d) {
  w.U16(d.user);
  w.U32(d.coo);
  w.U32(d.gnf);
  w.U32(d.grg);
  w.U32(d.cdc);
  w.U32(d.crz);
  w.Text(d.symbol);
  w.U32(d.date);
  w.U32(d.time);
}

// ---- reading ------------------------------------------------------------------------------

Identification ReadIdentification(ByteReader& r) {
  Identification id;
  id.serial = r.Text();
  id.mfLetter = r.Text();
  id.ecfType = r.Text();
  id.brand = r.Text();
  id.model = r.Text();
  id.firmware = r.Text();
  id.firmwareDate = r.U32();
  id.firmwareTime = r.U32();
  id.sequence = r.U16();
  id.mfdSerial = r.Text();
  if (id.serial.empty() || !IsDateOrUnset(id.firmwareDate) || !IsTime(id.firmwareTime) ||
      id.sequence > 999)
    r.Fail();
  return id;
}

User ReadUser(ByteReader& r) {
  User u;
  u.number = r.U16();
  u.cnpj = r.Text();
  u.ie = r.Text();
  u.im = r.Text();
  u.name = r.Text();
  u.address = r.Text();
  u.registrationDate = r.U32();
  u.registrationTime = r.U32();
  u.cro = r.U32();
  u.grandTotal = r.U64();
  if (!IsUserNumber(u.number) || !IsDigits(u.cnpj, 14) || !IsDateOrUnset(u.registrationDate) ||
      !IsTime(u.registrationTime) || u.cro > kMax6 || u.grandTotal > kMax18)
    r.Fail();
  return u;
}

CouponItem ReadItem(ByteReader& r) {
  CouponItem i;
  i.number = r.U16();
  i.code = r.Text();
  i.description = r.Text();
  i.quantity = r.U32();
  i.quantityDecimals = r.U8();
  i.unit = r.Text();
  i.unitPrice = r.U64();
  i.priceDecimals = r.U8();
  i.discount = r.U64();
  i.surcharge = r.U64();
  i.netTotal = r.U64();
  i.totaliser = r.Text();
  i.cancel = r.Char();
  i.cancelledQuantity = r.U32();
  i.cancelledAmount = r.U64();
  i.cancelledSurcharge = r.U64();
  i.rounding = r.Char();
  if (i.number > 999 || i.quantity > kMax7 || i.quantityDecimals > 9 || i.unitPrice > kMax8 ||
      i.priceDecimals > 9 || i.discount > kMax8 || i.surcharge > kMax8 || i.netTotal > kMax14 ||
      i.totaliser.empty() || !OneOf(i.cancel, "NSP") || i.cancelledQuantity > kMax7 ||
      i.cancelledAmount > kMax13 || i.cancelledSurcharge > kMax13 || !OneOf(i.rounding, "AT"))
    r.Fail();
  return i;
}

Payment ReadPayment(ByteReader& r) {
  Payment p;
  p.means = r.Text();
  p.amount = r.U64();
  p.reversal = r.Char();
  p.reversedAmount = r.U64();
  if (p.amount > kMax13 || !OneOf(p.reversal, "NSP") || p.reversedAmount > kMax13) r.Fail();
  return p;
}

Coupon ReadCoupon(ByteReader& r) {
  Coupon c;
  c.user = r.U16();
  c.ccf = r.U32();
  c.coo = r.U32();
  c.date = r.U32();
  c.time = r.U32();
  c.subtotal = r.U64();
  c.discount = r.U64();
  c.discountType = r.Char();
  c.surcharge = r.U64();
  c.surchargeType = r.Char();
  c.netTotal = r.U64();
  c.cancelled = r.Bool();
  c.cancelledSurcharge = r.U64();
  c.order = r.Char();
  c.buyerName = r.Text();
  c.buyerNumber = r.Text();
  const uint16_t itemCount = r.U16();
  for (uint16_t k = 0; k < itemCount && !r.failed(); ++k) c.items.push_back(ReadItem(r));
  const uint16_t paymentCount = r.U16();
  for (uint16_t k = 0; k < paymentCount && !r.failed(); ++k) c.payments.push_back(ReadPayment(r));
  const bool percentOk = c.discountType != 'P' || c.discount <= 10000;
  if (!IsUserNumber(c.user) || c.ccf > kMax6 || c.coo > kMax6 || !IsDate(c.date) ||
      !IsTime(c.time) || c.subtotal > kMax14 || c.discount > kMax13 ||
      !OneOf(c.discountType, "VP") || !percentOk || c.surcharge > kMax13 ||
      !OneOf(c.surchargeType, "VP") || c.netTotal > kMax14 || c.cancelledSurcharge > kMax13 ||
      !OneOf(c.order, "DA") || !IsDigits(c.buyerNumber, 14))
    r.Fail();
  return c;
}

ZReduction ReadZReduction(ByteReader& r) {
  ZReduction z;
  z.user = r.U16();
  z.crz = r.U32();
  z.coo = r.U32();
  z.cro = r.U32();
  z.movementDate = r.U32();
  z.date = r.U32();
  z.time = r.U32();
  z.grossSales = r.U64();
  z.issqnDiscount = r.Bool();
  const uint16_t count = r.U16();
  for (uint16_t k = 0; k < count && !r.failed(); ++k) {
    Totaliser t;
    t.code = r.Text();
    t.amount = r.U64();
    if (t.code.empty() || t.amount > kMax13) r.Fail();
    z.totalisers.push_back(std::move(t));
  }
  if (!IsUserNumber(z.user) || z.crz > kMax6 || z.coo > kMax6 || z.cro > kMax6 ||
      !IsDate(z.movementDate) || !IsDate(z.date) || !IsTime(z.time) || z.grossSales > kMax14)
    r.Fail();
  return z;
}

OtherDocument ReadOtherDocument(ByteReader& r) {
  OtherDocument d;
  d.user = r.U16();
  d.coo = r.U32();
  d.gnf = r.U32();
  d.grg = r.U32();
  d.cdc = r.U32();
  d.crz = r.U32();
  d.symbol = r.Text();
  d.date = r.U32();
  d.time = r.U32();
  if (!IsUserNumber(d.user) || d.coo > kMax6 || d.gnf > kMax6 || d.grg > kMax6 || d.cdc > 9999 ||
      d.crz > kMax6 || d.symbol.empty() || d.symbol.size() > 2 || !IsDate(d.date) ||
      !IsTime(d.time))
    r.Fail();
  return d;
}

// Reads one record's body with `parse`, which must use it exactly.
template <typename Parse>
bool ReadRecordBody(std::span<const uint8_t> body, Parse parse) {
  ByteReader r(body);
  parse(r);
  return !r.failed() && r.AtEnd();
}

std::optional<MfDump> ParseMfBody(std::span<const uint8_t> body) {
  MfDump dump;
  bool haveId = false, haveCurrent = false;
  std::set<uint16_t> numbers;
  ByteReader records(body);
  while (!records.AtEnd()) {
    const uint8_t tag = records.U8();
    const auto part = records.Bytes(records.U32());
    if (records.failed()) return std::nullopt;
    bool ok = true;
    switch (tag) {
      case kTagIdentification:
        ok = !haveId &&
             ReadRecordBody(part, [&](ByteReader& r) { dump.id = ReadIdentification(r); });
        haveId = true;
        break;
      case kTagUser:
        ok = ReadRecordBody(part, [&](ByteReader& r) { dump.users.push_back(ReadUser(r)); }) &&
             numbers.insert(dump.users.back().number).second;
        break;
      case kTagCurrentUser:
        ok = !haveCurrent &&
             ReadRecordBody(part, [&](ByteReader& r) { dump.currentUser = r.U16(); });
        haveCurrent = true;
        break;
      default:
        break;  // records of later firmware are skipped
    }
    if (!ok) return std::nullopt;
  }
  if (!haveId || !haveCurrent) return std::nullopt;
  return dump;
}

std::optional<MfdDump> ParseMfdBody(std::span<const uint8_t> body) {
  MfdDump dump;
  bool haveId = false;
  ByteReader records(body);
  while (!records.AtEnd()) {
    const uint8_t tag = records.U8();
    const auto part = records.Bytes(records.U32());
    if (records.failed()) return std::nullopt;
    bool ok = true;
    // The identification comes first: documents before it belong to no known printer.
    if (tag != kTagMfdIdentification && !haveId) return std::nullopt;
    switch (tag) {
      case kTagMfdIdentification:
        ok = !haveId && ReadRecordBody(part, [&](ByteReader& r) {
          dump.serial = r.Text();
          dump.mfdSerial = r.Text();
          dump.model = r.Text();
          if (dump.serial.empty()) r.Fail();
        });
        haveId = true;
        break;
      case kTagCoupon:
        ok = ReadRecordBody(part, [&](ByteReader& r) {
          dump.documents.emplace_back(std::in_place_type<Coupon>, ReadCoupon(r));
        });
        break;
      case kTagZReduction:
        ok = ReadRecordBody(part, [&](ByteReader& r) {
          dump.documents.emplace_back(std::in_place_type<ZReduction>, ReadZReduction(r));
        });
        break;
      case kTagOtherDocument:
        ok = ReadRecordBody(part, [&](ByteReader& r) {
          dump.documents.emplace_back(std::in_place_type<OtherDocument>, ReadOtherDocument(r));
        });
        break;
      default:
        break;
    }
    if (!ok) return std::nullopt;
  }
  if (!haveId) return std::nullopt;
  return dump;
}

// ---- signatures ---------------------------------------------------------------------------

std::string ReadWholeTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vizod::FileError("Não foi possível abrir o arquivo " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

const User* MfDump::FindUser(uint16_t number) const {
  for (const auto& u : users)
    if (u.number == number) return &u;
  return nullptr;
}

const PublicKey& DemonstrationPublicKey() {
  return kDemonstrationKey;
}

std::vector<uint8_t> EncodeDump(const MfDump& dump) {
  ByteWriter w;
  Header(w, kMfMagic, DumpKind::kMf);
  Record(w, kTagIdentification, [&] {
    const auto& id = dump.id;
    w.Text(id.serial);
    w.Text(id.mfLetter);
    w.Text(id.ecfType);
    w.Text(id.brand);
    w.Text(id.model);
    w.Text(id.firmware);
    w.U32(id.firmwareDate);
    w.U32(id.firmwareTime);
    w.U16(id.sequence);
    w.Text(id.mfdSerial);
  });
  for (const auto& u : dump.users) {
    Record(w, kTagUser, [&] {
      w.U16(u.number);
      w.Text(u.cnpj);
      w.Text(u.ie);
      w.Text(u.im);
      w.Text(u.name);
      w.Text(u.address);
      w.U32(u.registrationDate);
      w.U32(u.registrationTime);
      w.U32(u.cro);
      w.U64(u.grandTotal);
    });
  }
  Record(w, kTagCurrentUser, [&] { w.U16(dump.currentUser); });
  FinishBody(w);
  return std::move(w.bytes());
}

std::vector<uint8_t> EncodeDump(const MfdDump& dump) {
  ByteWriter w;
  Header(w, kMfdMagic, DumpKind::kMfd);
  Record(w, kTagMfdIdentification, [&] {
    w.Text(dump.serial);
    w.Text(dump.mfdSerial);
    w.Text(dump.model);
  });
  for (const auto& doc : dump.documents) {
    if (const auto* c = std::get_if<Coupon>(&doc))
      Record(w, kTagCoupon, [&] { WriteCoupon(w, *c); });
    else if (const auto* z = std::get_if<ZReduction>(&doc))
      Record(w, kTagZReduction, [&] { WriteZReduction(w, *z); });
    else
      Record(w, kTagOtherDocument, [&] { WriteOtherDocument(w, std::get<OtherDocument>(doc)); });
  }
  FinishBody(w);
  return std::move(w.bytes());
}

DumpReadResult ReadDump(std::span<const uint8_t> bytes, std::span<const PublicKey> trusted) {
  DumpReadResult result;
  if (bytes.size() < kHeaderSize) return result;
  ByteReader header(bytes.first(kHeaderSize));
  const auto magic = header.Bytes(4);
  const uint16_t version = header.U16();
  const uint8_t kindByte = header.U8();
  const uint8_t reserved = header.U8();
  const uint32_t bodyLength = header.U32();
  const bool isMf = std::equal(magic.begin(), magic.end(), kMfMagic.begin());
  const bool isMfd = std::equal(magic.begin(), magic.end(), kMfdMagic.begin());
  if ((!isMf && !isMfd) || version != kDumpFormatVersion || reserved != 0 ||
      kindByte != static_cast<uint8_t>(isMf ? DumpKind::kMf : DumpKind::kMfd) ||
      bodyLength > bytes.size() - kHeaderSize)
    return result;

  const std::size_t signedLength = kHeaderSize + bodyLength;
  const auto body = bytes.subspan(kHeaderSize, bodyLength);
  const auto tail = bytes.subspan(signedLength);
  if (!tail.empty()) {
    if (tail.size() != kSignatureBlockSize) return result;
    ByteReader block(tail);
    const uint16_t algorithm = block.U16();
    const uint16_t length = block.U16();
    if (algorithm != kEd25519 || length != kSignatureSize) return result;
    const auto signature = block.Bytes(kSignatureSize);
    const auto signedPart = bytes.first(signedLength);
    const bool good = std::any_of(trusted.begin(), trusted.end(), [&](const PublicKey& key) {
      return VerifyEd25519(signedPart, signature, key);
    });
    if (!good) {
      result.status = DumpStatus::kBadSignature;
      return result;
    }
  }

  if (isMf) {
    result.mf = ParseMfBody(body);
    if (!result.mf) return result;
  } else {
    result.mfd = ParseMfdBody(body);
    if (!result.mfd) return result;
  }
  if (tail.empty()) {
    result.mf.reset();
    result.mfd.reset();
    result.status = DumpStatus::kUnsigned;
    return result;
  }
  result.status = DumpStatus::kOk;
  result.kind = isMf ? DumpKind::kMf : DumpKind::kMfd;
  return result;
}

DumpReadResult ReadDump(std::span<const uint8_t> bytes) {
  return ReadDump(bytes, std::span<const PublicKey>(&kDemonstrationKey, 1));
}

DumpReadResult ReadDumpFile(const std::string& path, std::span<const PublicKey> trusted) {
  DumpReadResult result;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    result.status = DumpStatus::kMissing;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.status = DumpStatus::kMissing;
    return result;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxDumpFileSize) return result;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return result;
  return ReadDump(bytes, trusted);
}

DumpReadResult ReadDumpFile(const std::string& path) {
  return ReadDumpFile(path, std::span<const PublicKey>(&kDemonstrationKey, 1));
}

std::vector<uint8_t> SignDumpWithPemText(std::span<const uint8_t> unsignedDump,
                                         const std::string& privateKeyPem) {
  const auto seed = PrivateSeedFromPem(privateKeyPem);
  if (!seed) throw vizod::UserError("Chave privada ilegível (esperado PEM Ed25519).");
  const auto signature = SignEd25519(unsignedDump, *seed);
  if (!signature) throw vizod::UserError("Falha ao assinar o arquivo de memória.");
  ByteWriter w;
  w.Bytes(unsignedDump);
  w.U16(kEd25519);
  w.U16(static_cast<uint16_t>(kSignatureSize));
  w.Bytes(*signature);
  return std::move(w.bytes());
}

std::vector<uint8_t> SignDump(std::span<const uint8_t> unsignedDump,
                              const std::string& privateKeyPemPath) {
  try {
    return SignDumpWithPemText(unsignedDump, ReadWholeTextFile(privateKeyPemPath));
  } catch (const vizod::FileError&) {
    throw;
  } catch (const vizod::UserError& e) {
    throw vizod::UserError(std::string(e.what()) + " (" + privateKeyPemPath + ")");
  }
}

std::optional<PublicKey> PublicKeyFromPem(const std::string& pem) {
  if (const auto key = PublicKeyFromPublicPem(pem)) return key;
  if (const auto seed = PrivateSeedFromPem(pem)) return PublicKeyOf(*seed);
  return std::nullopt;
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  vizod::WholeFileWriter out(path);
  out.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out.Commit();
}

}  // namespace kvmfd
