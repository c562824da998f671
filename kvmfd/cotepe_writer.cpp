/*
 * Builds the COTEPE text of a period from a printer's MF and MFD dumps. WriteCotepeFile checks its
 * arguments and dates, then reads both dumps, requiring the right kind in each place, one serial
 * and one signing key. It refuses a period without movement before any output is opened.
 * WriteOutputFile streams records through a RecordSink into a WholeFileWriter that is committed
 * only after the last block. WriteRecords emits one group per record type in a fixed order,
 * walking the MFD's documents once per group through ForEachInPeriod. A FieldTooNarrow from any
 * record becomes kCannotGenerate.
 */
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
#include "formats/cotepe.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/device_failure.h"

namespace kvmfd {

namespace {

using vizod::Layout;
using vizod::RecordWriter;
using vizod::cotepe::E01;
using vizod::cotepe::E02;
using vizod::cotepe::E12;
using vizod::cotepe::E13;
using vizod::cotepe::E14;
using vizod::cotepe::E15;
using vizod::cotepe::E16;
using vizod::cotepe::E21;

// Written into E01's library version field.
constexpr const char* kLibraryVersion = "01.00.00";

// Where the records go: a block of text handed on whenever it reaches kBlockSize, so that a large
// file never sits whole in memory.
class RecordSink {
 public:
  explicit RecordSink(std::function<void(std::string_view)> deliver)
      : deliver_(std::move(deliver)) {
    // Room for one block plus an E15 line and its CR LF, so a text that has just crossed
    // kBlockSize with such a line is handed on without regrowing.
    text_.reserve(kBlockSize + Layout<E15>::kLength + 2);
  }

  template <typename Id>
  void Append(const RecordWriter<Id>& record) {
    text_ += record.Line();
    text_ += "\r\n";
    // Lines are never split across blocks. For example, 1,048,500 bytes plus a 200-byte line make
    // 1,048,702, which goes out whole. So every block but the last is at least kBlockSize.
    if (text_.size() >= kBlockSize) Deliver();
  }
  // Must follow the last Append, or the tail below kBlockSize is never handed on; WriteRecords
  // calls it at its end.
  void Finish() { Deliver(); }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  void Deliver() {
    // Finish right after a delivery, or with no records at all, makes no empty call to deliver_.
    if (text_.empty()) return;
    // deliver_ may throw, as WriteOutputFile's callback does on a stop request or a file error;
    // the exception passes out through Append or Finish to whoever is writing records.
    deliver_(text_);
    text_.clear();
  }

  std::function<void(std::string_view)> deliver_;
  std::string text_;
};

// The part shared by records E12 to E21: who issued the document.
template <typename Id>
RecordWriter<Id> Prefixed(const Identification& id, uint16_t user) {
  // Records E12 to E21 each open with serial, MF letter, model and the document's user number; the
  // caller chains the type's own fields after these.
  RecordWriter<Id> line;
  line.Text(Id::kSerial, id.serial)
      .Text(Id::kMfLetter, id.mfLetter)
      .Text(Id::kModel, id.model)
      .Number(Id::kUser, user);
  // Returned by value so each caller chains further fields onto it before appending.
  return line;
}

// Visits the documents holding alternative T, in the MFD's order, keeping those dated inside the
// period. A Z reduction is judged by its movement date, every other type by its issue date.
template <typename T, typename Visit>
void ForEachInPeriod(const MfdDump& mfd, const Period& period, Visit visit) {
  for (const auto& doc : mfd.documents) {
    const T* d = std::get_if<T>(&doc);
    if (d == nullptr) continue;
    uint32_t date = 0;
    // Chosen at compile time, so each type needs only the member its branch names.
    if constexpr (std::is_same_v<T, ZReduction>)
      date = d->movementDate;
    else
      date = d->date;
    if (period.Contains(date)) visit(*d);
  }
}

void WriteE01(RecordSink& out, const MfDump& mf, const MfdDump& mfd, const Period& period) {
  // A firstCrz of 0 stands for "none seen yet". For example, CRZs 7, 5 and 9 give first 5 and last
  // 9; a period without Z reductions leaves both at 0.
  uint32_t firstCrz = 0, lastCrz = 0;
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) {
    if (firstCrz == 0 || z.crz < firstCrz) firstCrz = z.crz;
    lastCrz = std::max(lastCrz, z.crz);
  });
  // FindUser gives null when currentUser is not listed; E01 is still written, with an empty CNPJ.
  const User* user = mf.FindUser(mf.currentUser);
  const auto& id = mf.id;
  out.Append(RecordWriter<E01>()
                 .Text(E01::kSerial, id.serial)
                 .Text(E01::kMfLetter, id.mfLetter)
                 .Text(E01::kEcfType, id.ecfType)
                 .Text(E01::kBrand, id.brand)
                 .Text(E01::kModel, id.model)
                 .Text(E01::kSoftwareVersion, id.firmware)
                 .Number(E01::kSoftwareDate, id.firmwareDate)
                 .Number(E01::kSoftwareTime, id.firmwareTime)
                 .Number(E01::kSequence, id.sequence)
                 .Digits(E01::kUserCnpj, user ? user->cnpj : "")
                 .Text(E01::kCommand, vizod::cotepe::kCommandText)
                 .Number(E01::kFirstCrz, firstCrz)
                 .Number(E01::kLastCrz, lastCrz)
                 .Number(E01::kInitialDate, period.start)
                 .Number(E01::kFinalDate, period.end)
                 .Text(E01::kLibraryVersion, kLibraryVersion)
                 .Text(E01::kLayoutVersion, vizod::cotepe::kLayoutVersionText));
}

void WriteE02(RecordSink& out, const MfDump& mf) {
  const User* user = mf.FindUser(mf.currentUser);
  // Without a current user found, the file has no E02 at all.
  if (user == nullptr) return;
  const auto& id = mf.id;
  out.Append(RecordWriter<E02>()
                 .Text(E02::kSerial, id.serial)
                 .Text(E02::kMfLetter, id.mfLetter)
                 .Text(E02::kModel, id.model)
                 .Digits(E02::kCnpj, user->cnpj)
                 .Text(E02::kIe, user->ie)
                 .Text(E02::kName, user->name)
                 .Text(E02::kAddress, user->address)
                 .Number(E02::kRegistrationDate, user->registrationDate)
                 .Number(E02::kRegistrationTime, user->registrationTime)
                 .Number(E02::kCro, user->cro)
                 .Number(E02::kGrandTotal, user->grandTotal)
                 .Number(E02::kUserNumber, user->number));
}

// One E12 per Z reduction in the period; the ISSQN discount flag becomes S or N.
void WriteE12(RecordSink& out, const Identification& id, const ZReduction& z) {
  out.Append(Prefixed<E12>(id, z.user)
                 .Number(E12::kCrz, z.crz)
                 .Number(E12::kCoo, z.coo)
                 .Number(E12::kCro, z.cro)
                 .Number(E12::kMovementDate, z.movementDate)
                 .Number(E12::kIssueDate, z.date)
                 .Number(E12::kIssueTime, z.time)
                 .Number(E12::kGrossSales, z.grossSales)
                 .Char(E12::kIssqnDiscount, z.issqnDiscount ? 'S' : 'N'));
}

// One E13 per totaliser of the reduction; a reduction without totalisers adds no lines.
void WriteE13(RecordSink& out, const Identification& id, const ZReduction& z) {
  for (const auto& t : z.totalisers) {
    out.Append(Prefixed<E13>(id, z.user)
                   .Number(E13::kCrz, z.crz)
                   .Text(E13::kTotaliser, t.code)
                   .Number(E13::kAmount, t.amount));
  }
}

// One E14 per coupon in the period, its cancel flag written as S or N.
void WriteE14(RecordSink& out, const Identification& id, const Coupon& c) {
  out.Append(Prefixed<E14>(id, c.user)
                 .Number(E14::kCcf, c.ccf)
                 .Number(E14::kCoo, c.coo)
                 .Number(E14::kIssueDate, c.date)
                 .Number(E14::kSubtotal, c.subtotal)
                 .Number(E14::kDiscount, c.discount)
                 .Char(E14::kDiscountType, c.discountType)
                 .Number(E14::kSurcharge, c.surcharge)
                 .Char(E14::kSurchargeType, c.surchargeType)
                 .Number(E14::kNetTotal, c.netTotal)
                 .Char(E14::kCancel, c.cancelled ? 'S' : 'N')
                 .Number(E14::kCancelledSurcharge, c.cancelledSurcharge)
                 .Char(E14::kOrder, c.order)
                 .Text(E14::kBuyerName, c.buyerName)
                 .Digits(E14::kBuyerNumber, c.buyerNumber));
}

// One E15 per item of the coupon, in the coupon's item order.
void WriteE15(RecordSink& out, const Identification& id, const Coupon& c) {
  for (const auto& i : c.items) {
    out.Append(Prefixed<E15>(id, c.user)
                   .Number(E15::kCoo, c.coo)
                   .Number(E15::kCcf, c.ccf)
                   .Number(E15::kItemNumber, i.number)
                   .Text(E15::kProductCode, i.code)
                   .Text(E15::kDescription, i.description)
                   .Number(E15::kQuantity, i.quantity)
                   .Text(E15::kUnit, i.unit)
                   .Number(E15::kUnitPrice, i.unitPrice)
                   .Number(E15::kDiscount, i.discount)
                   .Number(E15::kSurcharge, i.surcharge)
                   .Number(E15::kNetTotal, i.netTotal)
                   .Text(E15::kTotaliser, i.totaliser)
                   .Char(E15::kCancel, i.cancel)
                   .Number(E15::kCancelledQuantity, i.cancelledQuantity)
                   .Number(E15::kCancelledAmount, i.cancelledAmount)
                   .Number(E15::kCancelledSurcharge, i.cancelledSurcharge)
                   .Char(E15::kRounding, i.rounding)
                   .Number(E15::kQuantityDecimals, i.quantityDecimals)
                   .Number(E15::kPriceDecimals, i.priceDecimals));
  }
}

// Takes loose fields so that Z reductions and other documents share one E16 layout.
void WriteE16(RecordSink& out, const Identification& id, uint16_t user, uint32_t coo, uint32_t gnf,
              uint32_t grg, uint32_t cdc, uint32_t crz, std::string_view symbol, uint32_t date,
              uint32_t time) {
  out.Append(Prefixed<E16>(id, user)
                 .Number(E16::kCoo, coo)
                 .Number(E16::kGnf, gnf)
                 .Number(E16::kGrg, grg)
                 .Number(E16::kCdc, cdc)
                 .Number(E16::kCrz, crz)
                 .Text(E16::kSymbol, symbol)
                 .Number(E16::kDate, date)
                 .Number(E16::kTime, time));
}

// One E21 per payment of the coupon; GNF is always written as 0.
void WriteE21(RecordSink& out, const Identification& id, const Coupon& c) {
  for (const auto& p : c.payments) {
    out.Append(Prefixed<E21>(id, c.user)
                   .Number(E21::kCoo, c.coo)
                   .Number(E21::kCcf, c.ccf)
                   .Number(E21::kGnf, 0)
                   .Text(E21::kMeans, p.means)
                   .Number(E21::kAmount, p.amount)
                   .Char(E21::kReversal, p.reversal)
                   .Number(E21::kReversedAmount, p.reversedAmount));
  }
}

// Year times 10000, plus month times 100, plus day: the YYYYMMDD number whose numeric order
// matches calendar order, as Period's comparisons need.
uint32_t AsNumber(const std::chrono::year_month_day& d) {
  return static_cast<uint32_t>(static_cast<int>(d.year())) * 10000 +
         static_cast<unsigned>(d.month()) * 100 + static_cast<unsigned>(d.day());
}

// The dump at `path`, which must hold the memory `kind` names.
Dump ReadDumpOfKind(const char* path, MemoryKind kind, std::span<const TrustedKey> trusted) {
  // Verifies the signature and parses the dump; a dump of the other memory is refused afterwards
  // as kInvalidSource.
  Dump dump = ReadDumpFile(path, trusted);
  if (dump.kind != kind) throw DeviceFailure(DeviceResult::kInvalidSource, "the other dump");
  return dump;
}

// Each group walks the MFD's documents again, so all E12 lines come before any E13, and so on, in
// each group's document order.
void WriteRecords(const MfDump& mf, const MfdDump& mfd, const Period& period, RecordSink& out) {
  const auto& id = mf.id;
  WriteE01(out, mf, mfd, period);
  WriteE02(out, mf);
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) { WriteE12(out, id, z); });
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction& z) { WriteE13(out, id, z); });
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE14(out, id, c); });
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE15(out, id, c); });
  // The other documents, Z reductions among them, in the order they were issued.
  for (const auto& doc : mfd.documents) {
    // A variant holds one alternative, so at most one of the two tests fires per document. Z
    // reductions become E16 lines with symbol "RZ" and GNF, GRG and CDC of 0.
    if (const auto* z = std::get_if<ZReduction>(&doc); z && period.Contains(z->movementDate))
      WriteE16(out, id, z->user, z->coo, 0, 0, 0, z->crz, "RZ", z->date, z->time);
    if (const auto* d = std::get_if<OtherDocument>(&doc); d && period.Contains(d->date))
      WriteE16(out, id, d->user, d->coo, d->gnf, d->grg, d->cdc, d->crz, d->symbol, d->date,
               d->time);
  }
  // E21 comes after the E16 group, as the last group.
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon& c) { WriteE21(out, id, c); });
  // Hands on the last partial block.
  out.Finish();
}

// A value that its field cannot hold: the file is not written rather than written cut.
void WriteCotepeRecords(const MfDump& mf, const MfdDump& mfd, const Period& period,
                        RecordSink& out) {
  // Only FieldTooNarrow is turned into kCannotGenerate; any other exception, a stop request among
  // them, passes unchanged. Blocks already delivered are left to the caller: WriteOutputFile never
  // commits them, and BuildCotepeText loses its text with the exception.
  try {
    WriteRecords(mf, mfd, period, out);
  } catch (const vizod::FieldTooNarrow& error) {
    throw DeviceFailure(DeviceResult::kCannotGenerate, error.what());
  }
}

// The output is written whole or not at all, as it is made, and never over a folder.
void WriteOutputFile(const std::string& path, const MfDump& mf, const MfdDump& mfd,
                     const Period& period) {
  std::error_code ec;
  // A failed check, such as an absent path, reads as "not a folder" and lets writing go on.
  if (std::filesystem::is_directory(path, ec))
    throw DeviceFailure(DeviceResult::kCannotOpenOutput, path + " is a folder");
  try {
    // A stop asked for leaves through the writer's end, which removes its temporary file.
    vizod::WholeFileWriter file(path);
    // The stop request is checked before each block is written, so a stop is heard at most one
    // block, about 1 MiB, late.
    RecordSink sink([&](std::string_view block) {
      ThrowIfCancelled();
      file.Write(block);
    });
    WriteCotepeRecords(mf, mfd, period, sink);
    // Catches a request that arrived while the last block was being written, before anything is
    // committed.
    ThrowIfCancelled();
    file.Commit();
  } catch (const vizod::FileError& error) {
    throw DeviceFailure(DeviceResult::kCannotOpenOutput, error.what(), error.reason());
  }
}

}  // namespace

// Does not stop at the first match: it walks every document three times, once per document type.
bool HasMovement(const MfdDump& mfd, const Period& period) {
  bool any = false;
  ForEachInPeriod<Coupon>(mfd, period, [&](const Coupon&) { any = true; });
  ForEachInPeriod<ZReduction>(mfd, period, [&](const ZReduction&) { any = true; });
  ForEachInPeriod<OtherDocument>(mfd, period, [&](const OtherDocument&) { any = true; });
  return any;
}

// Gathers every block into one string; its callback makes no cancellation check.
std::string BuildCotepeText(const MfDump& mf, const MfdDump& mfd, const Period& period) {
  std::string text;
  RecordSink sink([&](std::string_view block) { text += block; });
  WriteCotepeRecords(mf, mfd, period, sink);
  return text;
}

void WriteCotepeFile(const char* mfPath, const char* mfdPath, const char* outputPath,
                     const char* startText, const char* endText,
                     std::span<const TrustedKey> trusted) {
  // Null arguments are refused before any date is parsed.
  if (!mfPath || !mfdPath || !outputPath || !startText || !endText)
    throw DeviceFailure(DeviceResult::kInvalidArgument);
  const auto start = vizod::ParseShortDate(startText);
  const auto end = vizod::ParseShortDate(endText);
  if (!start || !end) throw DeviceFailure(DeviceResult::kInvalidDate);
  const Period period{AsNumber(*start), AsNumber(*end)};
  // Equal ends are accepted: a period of a single day.
  if (period.start > period.end) throw DeviceFailure(DeviceResult::kInvalidRange);

  // The MF dump is read first; the stop request is checked between the two reads as well as inside
  // each.
  const Dump mf = ReadDumpOfKind(mfPath, MemoryKind::kMf, trusted);
  ThrowIfCancelled();
  const Dump mfd = ReadDumpOfKind(mfdPath, MemoryKind::kMfd, trusted);
  // The two serials must be equal as stored, with no trimming.
  if (mf.mf->id.serial != mfd.mfd->serial) throw DeviceFailure(DeviceResult::kDifferentPrinters);
  // Two keys would let whoever holds one of them stand in for the other's printer.
  if (mf.signer != mfd.signer)
    throw DeviceFailure(DeviceResult::kBadSignature, "MF and MFD signed by different keys");
  // Checked before the output is touched, so an empty period creates no file.
  if (!HasMovement(*mfd.mfd, period)) throw DeviceFailure(DeviceResult::kNoMovement);
  WriteOutputFile(outputPath, *mf.mf, *mfd.mfd, period);
}

}  // namespace kvmfd
