#include "kvmfd/cotepe_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "base/errors.h"
#include "base/folders.h"
#include "base/whole_file.h"
#include "device/short_date.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/device_failure.h"

namespace kvmfd {

namespace {

constexpr const char* kLibraryVersion = "01.00.00";
constexpr const char* kLayoutVersion = "AC1704 01.00.00";

// The official length of each record type this library writes.
constexpr std::size_t kE01Length = 166, kE02Length = 272, kE12Length = 101, kE13Length = 72,
                      kE14Length = 191, kE15Length = 267, kE16Length = 90, kE21Length = 106;

// Where the records go: a block of text handed on whenever it reaches kBlockSize, so that a large
// file never sits whole in memory.
class RecordSink {
 public:
  explicit RecordSink(std::function<void(std::string_view)> deliver)
      : deliver_(std::move(deliver)) {
    text_.reserve(kBlockSize + kE15Length + 2);
  }

  void Append(std::string_view record) {
    text_ += record;
    text_ += "\r\n";
    if (text_.size() >= kBlockSize) Deliver();
  }
  void Finish() { Deliver(); }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  void Deliver() {
    if (text_.empty()) return;
    deliver_(text_);
    text_.clear();
  }

  std::function<void(std::string_view)> deliver_;
  std::string text_;
};

// One fixed-width record, built field by field and checked against its official length.
class RecordLine {
 public:
  explicit RecordLine(const char* type) : text_(type) {}

  // Alphanumeric: left-aligned, blank-filled, cut at the width. Control characters become blanks
  // so that no text of a dump can end a record early or start a forged one.
  RecordLine& X(std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
      text_.push_back(c < 32 || c == 127 ? ' ' : static_cast<char>(c));
    }
    return *this;
  }
  // Numeric: right-aligned, zero-filled.
  RecordLine& N(uint64_t value, std::size_t width) { return Digits(std::to_string(value), width); }
  // A number already held as digits (CNPJ, CPF), zero-filled on the left.
  RecordLine& Digits(const std::string& digits, std::size_t width) {
    // A value that its field cannot hold: the file is not written rather than written cut.
    if (digits.size() > width) throw DeviceFailure(DeviceResult::kCannotGenerate, digits);
    text_.append(width - digits.size(), '0');
    text_ += digits;
    return *this;
  }
  RecordLine& C(char c) {
    text_.push_back(c);
    return *this;
  }

  void AppendTo(RecordSink& out, std::size_t officialLength) {
    if (text_.size() != officialLength)
      throw std::logic_error("record " + text_.substr(0, 3) + " has the wrong length");
    out.Append(text_);
  }

 private:
  std::string text_;
};

// The part shared by records E12 to E21: who issued the document.
RecordLine Prefixed(const char* type, const Identification& id, uint16_t user) {
  RecordLine line(type);
  line.X(id.serial, 20).X(id.mfLetter, 1).X(id.model, 20).N(user, 2);
  return line;
}

template <typename T, typename Visit>
void ForEachInPeriod(const MfdDump& mfd, const Period& period, Visit visit) {
  for (const auto& doc : mfd.documents) {
    const T* d = std::get_if<T>(&doc);
    if (d == nullptr) continue;
    uint32_t date = 0;
    if constexpr (std::is_same_v<T, ZReduction>)
      date = d->movementDate;
    else
      date = d->date;
    if (period.Contains(date)) visit(*d);
  }
}

void WriteE01(RecordSink& out, const MfDump& mf, const MfdDump& mfd, const Period& period) {
  uint32_t firstCrz = 0, lastCrz = 0;
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) {
    if (firstCrz == 0 || z.crz < firstCrz) firstCrz = z.crz;
    lastCrz = std::max(lastCrz, z.crz);
  });
  const User* user = mf.FindUser(mf.currentUser);
  const auto& id = mf.id;
  RecordLine("E01")
      .X(id.serial, 20)
      .X(id.mfLetter, 1)
      .X(id.ecfType, 7)
      .X(id.brand, 20)
      .X(id.model, 20)
      .X(id.firmware, 10)
      .N(id.firmwareDate, 8)
      .N(id.firmwareTime, 6)
      .N(id.sequence, 3)
      .Digits(user ? user->cnpj : "", 14)
      .X("TDM", 3)
      .N(firstCrz, 6)
      .N(lastCrz, 6)
      .N(period.start, 8)
      .N(period.end, 8)
      .X(kLibraryVersion, 8)
      .X(kLayoutVersion, 15)
      .AppendTo(out, kE01Length);
}

void WriteE02(RecordSink& out, const MfDump& mf) {
  const User* user = mf.FindUser(mf.currentUser);
  if (user == nullptr) return;
  const auto& id = mf.id;
  RecordLine("E02")
      .X(id.serial, 20)
      .X(id.mfLetter, 1)
      .X(id.model, 20)
      .Digits(user->cnpj, 14)
      .X(user->ie, 14)
      .X(user->name, 40)
      .X(user->address, 120)
      .N(user->registrationDate, 8)
      .N(user->registrationTime, 6)
      .N(user->cro, 6)
      .N(user->grandTotal, 18)
      .N(user->number, 2)
      .AppendTo(out, kE02Length);
}

void WriteE12(RecordSink& out, const Identification& id, const ZReduction& z) {
  Prefixed("E12", id, z.user)
      .N(z.crz, 6)
      .N(z.coo, 6)
      .N(z.cro, 6)
      .N(z.movementDate, 8)
      .N(z.date, 8)
      .N(z.time, 6)
      .N(z.grossSales, 14)
      .C(z.issqnDiscount ? 'S' : 'N')
      .AppendTo(out, kE12Length);
}

void WriteE13(RecordSink& out, const Identification& id, const ZReduction& z) {
  for (const auto& t : z.totalisers)
    Prefixed("E13", id, z.user).N(z.crz, 6).X(t.code, 7).N(t.amount, 13).AppendTo(out, kE13Length);
}

void WriteE14(RecordSink& out, const Identification& id, const Coupon& c) {
  Prefixed("E14", id, c.user)
      .N(c.ccf, 6)
      .N(c.coo, 6)
      .N(c.date, 8)
      .N(c.subtotal, 14)
      .N(c.discount, 13)
      .C(c.discountType)
      .N(c.surcharge, 13)
      .C(c.surchargeType)
      .N(c.netTotal, 14)
      .C(c.cancelled ? 'S' : 'N')
      .N(c.cancelledSurcharge, 13)
      .C(c.order)
      .X(c.buyerName, 40)
      .Digits(c.buyerNumber, 14)
      .AppendTo(out, kE14Length);
}

void WriteE15(RecordSink& out, const Identification& id, const Coupon& c) {
  for (const auto& i : c.items) {
    Prefixed("E15", id, c.user)
        .N(c.coo, 6)
        .N(c.ccf, 6)
        .N(i.number, 3)
        .X(i.code, 14)
        .X(i.description, 100)
        .N(i.quantity, 7)
        .X(i.unit, 3)
        .N(i.unitPrice, 8)
        .N(i.discount, 8)
        .N(i.surcharge, 8)
        .N(i.netTotal, 14)
        .X(i.totaliser, 7)
        .C(i.cancel)
        .N(i.cancelledQuantity, 7)
        .N(i.cancelledAmount, 13)
        .N(i.cancelledSurcharge, 13)
        .C(i.rounding)
        .N(i.quantityDecimals, 1)
        .N(i.priceDecimals, 1)
        .AppendTo(out, kE15Length);
  }
}

void WriteE16(RecordSink& out, const Identification& id, uint16_t user, uint32_t coo, uint32_t gnf,
              uint32_t grg, uint32_t cdc, uint32_t crz, std::string_view symbol, uint32_t date,
              uint32_t time) {
  Prefixed("E16", id, user)
      .N(coo, 6)
      .N(gnf, 6)
      .N(grg, 6)
      .N(cdc, 4)
      .N(crz, 6)
      .X(symbol, 2)
      .N(date, 8)
      .N(time, 6)
      .AppendTo(out, kE16Length);
}

void WriteE21(RecordSink& out, const Identification& id, const Coupon& c) {
  for (const auto& p : c.payments) {
    Prefixed("E21", id, c.user)
        .N(c.coo, 6)
        .N(c.ccf, 6)
        .N(0, 6)
        .X(p.means, 15)
        .N(p.amount, 13)
        .C(p.reversal)
        .N(p.reversedAmount, 13)
        .AppendTo(out, kE21Length);
  }
}

uint32_t AsNumber(const std::chrono::year_month_day& d) {
  return static_cast<uint32_t>(static_cast<int>(d.year())) * 10000 +
         static_cast<unsigned>(d.month()) * 100 + static_cast<unsigned>(d.day());
}

// The dump at `path`, which must hold the memory `kind` names.
Dump ReadDumpOfKind(const char* path, MemoryKind kind, std::span<const TrustedKey> trusted) {
  Dump dump = ReadDumpFile(path, trusted);
  if (dump.kind != kind) throw DeviceFailure(DeviceResult::kInvalidSource, "the other dump");
  return dump;
}

void WriteCotepeRecords(const MfDump& mf, const MfdDump& mfd, const Period& period,
                        RecordSink& out) {
  const auto& id = mf.id;
  WriteE01(out, mf, mfd, period);
  WriteE02(out, mf);
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) { WriteE12(out, id, z); });
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) { WriteE13(out, id, z); });
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE14(out, id, c); });
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE15(out, id, c); });
  // The other documents, Z reductions among them, in the order they were issued.
  for (const auto& doc : mfd.documents) {
    if (const auto* z = std::get_if<ZReduction>(&doc); z && period.Contains(z->movementDate))
      WriteE16(out, id, z->user, z->coo, 0, 0, 0, z->crz, "RZ", z->date, z->time);
    if (const auto* d = std::get_if<OtherDocument>(&doc); d && period.Contains(d->date))
      WriteE16(out, id, d->user, d->coo, d->gnf, d->grg, d->cdc, d->crz, d->symbol, d->date,
               d->time);
  }
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE21(out, id, c); });
  out.Finish();
}

// The output is written whole or not at all, as it is made, and never over a folder.
void WriteOutputFile(const std::string& path, const MfDump& mf, const MfdDump& mfd,
                     const Period& period) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw DeviceFailure(DeviceResult::kCannotOpenOutput, path + " is a folder");
  try {
    // A stop asked for leaves through the writer's end, which removes its temporary file.
    vizod::WholeFileWriter file(path);
    RecordSink sink([&](std::string_view block) {
      ThrowIfCancelled();
      file.Write(block);
    });
    WriteCotepeRecords(mf, mfd, period, sink);
    ThrowIfCancelled();
    file.Commit();
  } catch (const vizod::FileError& error) {
    throw DeviceFailure(DeviceResult::kCannotOpenOutput, error.what(), error.reason());
  }
}

}  // namespace

bool HasMovement(const MfdDump& mfd, const Period& period) {
  bool any = false;
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon&) { any = true; });
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction&) { any = true; });
  ForEachInPeriod<OtherDocument>(mfd, period, [&](const OtherDocument&) { any = true; });
  return any;
}

std::string BuildCotepeText(const MfDump& mf, const MfdDump& mfd, const Period& period) {
  std::string text;
  RecordSink sink([&](std::string_view block) { text += block; });
  WriteCotepeRecords(mf, mfd, period, sink);
  return text;
}

void WriteCotepeFile(const char* mfPath, const char* mfdPath, const char* outputPath,
                     const char* startText, const char* endText,
                     std::span<const TrustedKey> trusted) {
  if (!mfPath || !mfdPath || !outputPath || !startText || !endText)
    throw DeviceFailure(DeviceResult::kInvalidArgument);
  const auto start = vizod::ParseShortDate(startText);
  const auto end = vizod::ParseShortDate(endText);
  if (!start || !end) throw DeviceFailure(DeviceResult::kInvalidDate);
  const Period period{AsNumber(*start), AsNumber(*end)};
  if (period.start > period.end) throw DeviceFailure(DeviceResult::kInvalidRange);

  const Dump mf = ReadDumpOfKind(mfPath, MemoryKind::kMf, trusted);
  ThrowIfCancelled();
  const Dump mfd = ReadDumpOfKind(mfdPath, MemoryKind::kMfd, trusted);
  if (mf.mf->id.serial != mfd.mfd->serial) throw DeviceFailure(DeviceResult::kDifferentPrinters);
  // Two keys would let whoever holds one of them stand in for the other's printer.
  if (mf.signer != mfd.signer)
    throw DeviceFailure(DeviceResult::kBadSignature, "MF and MFD signed by different keys");
  if (!HasMovement(*mfd.mfd, period)) throw DeviceFailure(DeviceResult::kNoMovement);
  WriteOutputFile(outputPath, *mf.mf, *mfd.mfd, period);
}

}  // namespace kvmfd
