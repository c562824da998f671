/*
 * Writes and reads the tagged records inside a dump body. Each record type has one Fields
 * template, used by a ByteWriter to write and by a ByteReader to read, so both directions share
 * the same field order. WriteMfRecords and WriteMfdRecords emit each record as a tag, a patched
 * 32-bit length and its fields. ParseMfRecords and ParseMfdRecords walk the records with
 * ReadRecords. Each record body goes through ReadRecord, which requires every byte to be consumed
 * and the record to pass IsValid, and the parsers then enforce which records must appear and how
 * often.
 */
#include "kvmfd/dump_records.h"

#include <algorithm>
#include <chrono>
#include <concepts>
#include <set>
#include <string_view>
#include <type_traits>

namespace kvmfd {

namespace {

// These tag values are stored in every record, so changing one makes existing dumps unreadable. MF
// records use 0x01 to 0x03 and MFD records start at 0x10.
enum Tag : uint8_t {
  kTagIdentification = 0x01,
  kTagUser = 0x02,
  kTagCurrentUser = 0x03,
  kTagMfdIdentification = 0x10,
  kTagCoupon = 0x11,
  kTagZReduction = 0x12,
  kTagOtherDocument = 0x13,
};

// ---- layouts ------------------------------------------------------------------------------
// Each record's fields in their order, for a ByteWriter (with a const record) and a ByteReader.

template <typename T, typename Record>
concept Layout = std::same_as<std::remove_const_t<T>, Record>;

// Layout accepts both the record and its const form: writing passes a const record and reading a
// mutable one. The order of the Field calls is the byte order of the record, so reordering them
// changes the format.
template <typename Io, Layout<Identification> T>
void Fields(Io& io, T& id) {
  io.Field(id.serial);
  io.Field(id.mfLetter);
  io.Field(id.ecfType);
  io.Field(id.brand);
  io.Field(id.model);
  io.Field(id.firmware);
  io.Field(id.firmwareDate);
  io.Field(id.firmwareTime);
  io.Field(id.sequence);
  io.Field(id.mfdSerial);
}

template <typename Io, Layout<User> T>
void Fields(Io& io, T& u) {
  io.Field(u.number);
  io.Field(u.cnpj);
  io.Field(u.ie);
  io.Field(u.im);
  io.Field(u.name);
  io.Field(u.address);
  io.Field(u.registrationDate);
  io.Field(u.registrationTime);
  io.Field(u.cro);
  io.Field(u.grandTotal);
}

// The current user's number stands alone in its record.
struct CurrentUser {
  // The record holds only this 16-bit number, which becomes MfDump::currentUser once parsed.
  uint16_t number = 0;
};

template <typename Io, Layout<CurrentUser> T>
void Fields(Io& io, T& user) {
  io.Field(user.number);
}

// The MFD dump's own record: which printer the detail memory belongs to.
template <typename Io, Layout<MfdDump> T>
void Fields(Io& io, T& dump) {
  io.Field(dump.serial);
  io.Field(dump.mfdSerial);
  io.Field(dump.model);
}

template <typename Io, Layout<CouponItem> T>
void Fields(Io& io, T& i) {
  io.Field(i.number);
  io.Field(i.code);
  io.Field(i.description);
  io.Field(i.quantity);
  io.Field(i.quantityDecimals);
  io.Field(i.unit);
  io.Field(i.unitPrice);
  io.Field(i.priceDecimals);
  io.Field(i.discount);
  io.Field(i.surcharge);
  io.Field(i.netTotal);
  io.Field(i.totaliser);
  io.Field(i.cancel);
  io.Field(i.cancelledQuantity);
  io.Field(i.cancelledAmount);
  io.Field(i.cancelledSurcharge);
  io.Field(i.rounding);
}

template <typename Io, Layout<Payment> T>
void Fields(Io& io, T& p) {
  io.Field(p.means);
  io.Field(p.amount);
  io.Field(p.reversal);
  io.Field(p.reversedAmount);
}

template <typename Io, Layout<Coupon> T>
void Fields(Io& io, T& c) {
  io.Field(c.user);
  io.Field(c.ccf);
  io.Field(c.coo);
  io.Field(c.date);
  io.Field(c.time);
  io.Field(c.subtotal);
  io.Field(c.discount);
  io.Field(c.discountType);
  io.Field(c.surcharge);
  io.Field(c.surchargeType);
  io.Field(c.netTotal);
  io.Field(c.cancelled);
  io.Field(c.cancelledSurcharge);
  io.Field(c.order);
  io.Field(c.buyerName);
  io.Field(c.buyerNumber);
  // Items and payments are nested inside the coupon's own record body, each laid out by its own
  // Fields. They carry no tag of their own.
  io.List(c.items, [&](auto& item) { Fields(io, item); });
  io.List(c.payments, [&](auto& payment) { Fields(io, payment); });
}

template <typename Io, Layout<Totaliser> T>
void Fields(Io& io, T& t) {
  io.Field(t.code);
  io.Field(t.amount);
}

template <typename Io, Layout<ZReduction> T>
void Fields(Io& io, T& z) {
  io.Field(z.user);
  io.Field(z.crz);
  io.Field(z.coo);
  io.Field(z.cro);
  io.Field(z.movementDate);
  io.Field(z.date);
  io.Field(z.time);
  io.Field(z.grossSales);
  io.Field(z.issqnDiscount);
  io.List(z.totalisers, [&](auto& totaliser) { Fields(io, totaliser); });
}

template <typename Io, Layout<OtherDocument> T>
void Fields(Io& io, T& d) {
  io.Field(d.user);
  io.Field(d.coo);
  io.Field(d.gnf);
  io.Field(d.grg);
  io.Field(d.cdc);
  io.Field(d.crz);
  io.Field(d.symbol);
  io.Field(d.date);
  io.Field(d.time);
}

// ---- checks -------------------------------------------------------------------------------
// Printers count documents with six digits and state amounts within the widths of the electronic
// file; anything larger is a damaged dump, refused rather than written cut.

constexpr uint64_t kMax6 = 999999;
// Each kMaxN is the largest N-digit decimal. For example, kMax13 is thirteen nines, the bound used
// for most amounts below.
constexpr uint64_t kMax7 = 9999999;
constexpr uint64_t kMax8 = 99999999;
constexpr uint64_t kMax13 = 9999999999999ULL;
constexpr uint64_t kMax14 = 99999999999999ULL;
constexpr uint64_t kMax18 = 999999999999999999ULL;

// v is read as YYYYMMDD: 19000101 splits into year 1900, month 1 and day 1. The range check bounds
// the year, and d.ok() rejects month 13 or day 31 of a 30-day month.
bool IsDate(uint32_t v) {
  const std::chrono::year_month_day d{std::chrono::year(static_cast<int>(v / 10000)),
                                      std::chrono::month(v / 100 % 100), std::chrono::day(v % 100)};
  return v >= 19000101 && v <= 99991231 && d.ok();
}
bool IsDateOrUnset(uint32_t v) {
  return v == 0 || IsDate(v);
}
// v is read as HHMMSS: 235959 passes and 240000 fails because 24 is not below 24. Zero is midnight
// and passes.
bool IsTime(uint32_t v) {
  return v / 10000 < 24 && v / 100 % 100 < 60 && v % 100 < 60;
}
// The character must appear in the allowed letters, and the check is case-sensitive. For example,
// 'n' fails against "NSP".
bool OneOf(char c, const char* allowed) {
  return c != 0 && std::string_view(allowed).find(c) != std::string_view::npos;
}
// maxWidth is an upper bound, not an exact width, so an empty string passes.
bool IsDigits(const std::string& s, std::size_t maxWidth) {
  return s.size() <= maxWidth &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool IsUserNumber(uint16_t n) {
  return n >= 1 && n <= 99;
}

// The current user's number is accepted as read: any 16-bit value passes, including zero.
bool IsValid(const CurrentUser&) {
  return true;
}

bool IsValid(const Identification& id) {
  return !id.serial.empty() && IsDateOrUnset(id.firmwareDate) && IsTime(id.firmwareTime) &&
         id.sequence <= 999;
}

bool IsValid(const User& u) {
  return IsUserNumber(u.number) && IsDigits(u.cnpj, 14) && IsDateOrUnset(u.registrationDate) &&
         IsTime(u.registrationTime) && u.cro <= kMax6 && u.grandTotal <= kMax18;
}

bool IsValid(const MfdDump& dump) {
  return !dump.serial.empty();
}

bool IsValid(const CouponItem& i) {
  return i.number <= 999 && i.quantity <= kMax7 && i.quantityDecimals <= 9 &&
         i.unitPrice <= kMax8 && i.priceDecimals <= 9 && i.discount <= kMax8 &&
         i.surcharge <= kMax8 && i.netTotal <= kMax14 && !i.totaliser.empty() &&
         OneOf(i.cancel, "NSP") && i.cancelledQuantity <= kMax7 && i.cancelledAmount <= kMax13 &&
         i.cancelledSurcharge <= kMax13 && OneOf(i.rounding, "AT");
}

bool IsValid(const Payment& p) {
  return p.amount <= kMax13 && OneOf(p.reversal, "NSP") && p.reversedAmount <= kMax13;
}

bool IsValid(const Coupon& c) {
  // A discount of type 'P' must also stay within 10000, on top of the kMax13 bound that every
  // discount meets.
  const bool percentOk = c.discountType != 'P' || c.discount <= 10000;
  const auto valid = [](const auto& part) { return IsValid(part); };
  return IsUserNumber(c.user) && c.ccf <= kMax6 && c.coo <= kMax6 && IsDate(c.date) &&
         IsTime(c.time) && c.subtotal <= kMax14 && c.discount <= kMax13 &&
         OneOf(c.discountType, "VP") && percentOk && c.surcharge <= kMax13 &&
         OneOf(c.surchargeType, "VP") && c.netTotal <= kMax14 && c.cancelledSurcharge <= kMax13 &&
         OneOf(c.order, "DA") && IsDigits(c.buyerNumber, 14) &&
         std::all_of(c.items.begin(), c.items.end(), valid) &&
         std::all_of(c.payments.begin(), c.payments.end(), valid);
}

bool IsValid(const ZReduction& z) {
  // A totaliser needs a non-empty code and an amount of at most 13 digits.
  const auto valid = [](const Totaliser& t) { return !t.code.empty() && t.amount <= kMax13; };
  return IsUserNumber(z.user) && z.crz <= kMax6 && z.coo <= kMax6 && z.cro <= kMax6 &&
         IsDate(z.movementDate) && IsDate(z.date) && IsTime(z.time) && z.grossSales <= kMax14 &&
         std::all_of(z.totalisers.begin(), z.totalisers.end(), valid);
}

bool IsValid(const OtherDocument& d) {
  return IsUserNumber(d.user) && d.coo <= kMax6 && d.gnf <= kMax6 && d.grg <= kMax6 &&
         d.cdc <= 9999 && d.crz <= kMax6 && !d.symbol.empty() && d.symbol.size() <= 2 &&
         IsDate(d.date) && IsTime(d.time);
}

// ---- records ------------------------------------------------------------------------------

// Writes one tagged record; the body's length is patched in after its fields.
template <typename T>
void WriteRecord(ByteWriter& w, Tag tag, const T& record) {
  // The length is written as 0 first and patched once the fields are known. It counts only the
  // body, not the tag or the length field itself.
  w.U8(tag);
  const std::size_t lengthAt = w.size();
  w.U32(0);
  const std::size_t start = w.size();
  Fields(w, record);
  w.PatchU32(lengthAt, static_cast<uint32_t>(w.size() - start));
}

// Reads one record's body into `record`, which must take all of it and be valid.
template <typename T>
bool ReadRecord(std::span<const uint8_t> body, T& record) {
  // Any bytes left after the fields make the record fail, so a record cannot grow by appending
  // fields under the same tag.
  ByteReader r(body);
  Fields(r, record);
  return !r.failed() && r.AtEnd() && IsValid(record);
}

// Reads each tagged record of a body with `take`, which answers whether the record is good.
template <typename Take>
bool ReadRecords(std::span<const uint8_t> body, Take take) {
  ByteReader records(body);
  // An empty body yields true with no records. A length larger than the remaining bytes makes the
  // reader fail, which ends the walk with false.
  while (!records.AtEnd()) {
    const uint8_t tag = records.U8();
    const auto part = records.Bytes(records.U32());
    if (records.failed() || !take(static_cast<Tag>(tag), part)) return false;
  }
  return true;
}

template <typename Document>
bool ReadDocument(std::span<const uint8_t> part, MfdDump& dump) {
  // The document is appended before it is read, which keeps documents in file order. A failed read
  // leaves a partial entry behind, but the whole parse then returns nothing.
  return ReadRecord(part,
                    std::get<Document>(dump.documents.emplace_back(std::in_place_type<Document>)));
}

}  // namespace

void WriteMfRecords(ByteWriter& w, const MfDump& dump) {
  WriteRecord(w, kTagIdentification, dump.id);
  for (const auto& user : dump.users) WriteRecord(w, kTagUser, user);
  // The bare number is wrapped in CurrentUser so that it is written as a record of its own.
  WriteRecord(w, kTagCurrentUser, CurrentUser{dump.currentUser});
}

void WriteMfdRecords(ByteWriter& w, const MfdDump& dump) {
  // The identification is written first because ParseMfdRecords refuses any document that comes
  // before it.
  WriteRecord(w, kTagMfdIdentification, dump);
  for (const auto& doc : dump.documents) {
    // Any alternative other than Coupon or ZReduction is written as an OtherDocument.
    if (const auto* c = std::get_if<Coupon>(&doc))
      WriteRecord(w, kTagCoupon, *c);
    else if (const auto* z = std::get_if<ZReduction>(&doc))
      WriteRecord(w, kTagZReduction, *z);
    else
      WriteRecord(w, kTagOtherDocument, std::get<OtherDocument>(doc));
  }
}

std::optional<MfDump> ParseMfRecords(std::span<const uint8_t> body) {
  MfDump dump;
  // These flags reject a second identification or current-user record and report when either is
  // missing.
  bool haveId = false, haveCurrent = false;
  std::set<uint16_t> numbers;
  const bool good = ReadRecords(body, [&](Tag tag, std::span<const uint8_t> part) {
    switch (tag) {
      case kTagIdentification:
        if (haveId) return false;
        haveId = true;
        return ReadRecord(part, dump.id);
      case kTagUser: {
        User& user = dump.users.emplace_back();
        // The set rejects a second user with an already-seen number: insert's second member is
        // false on a duplicate.
        return ReadRecord(part, user) && numbers.insert(user.number).second;
      }
      case kTagCurrentUser: {
        if (haveCurrent) return false;
        haveCurrent = true;
        CurrentUser current;
        if (!ReadRecord(part, current)) return false;
        dump.currentUser = current.number;
        return true;
      }
      default:
        return true;  // records of later firmware are skipped
    }
  });
  // A dump with no user records is still accepted, as long as both required records were seen.
  if (!good || !haveId || !haveCurrent) return std::nullopt;
  return dump;
}

std::optional<MfdDump> ParseMfdRecords(std::span<const uint8_t> body) {
  MfdDump dump;
  bool haveId = false;
  const bool good = ReadRecords(body, [&](Tag tag, std::span<const uint8_t> part) {
    // The identification comes first: documents before it belong to no known printer.
    if (tag != kTagMfdIdentification && !haveId) return false;
    switch (tag) {
      case kTagMfdIdentification:
        if (haveId) return false;
        haveId = true;
        return ReadRecord(part, dump);
      case kTagCoupon:
        return ReadDocument<Coupon>(part, dump);
      case kTagZReduction:
        return ReadDocument<ZReduction>(part, dump);
      case kTagOtherDocument:
        return ReadDocument<OtherDocument>(part, dump);
      default:
        // An unknown tag is skipped only after the identification; before it, the check above has
        // already refused it.
        return true;
    }
  });
  // A dump holding only its identification and no documents is accepted.
  if (!good || !haveId) return std::nullopt;
  return dump;
}

}  // namespace kvmfd
