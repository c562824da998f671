/*
 * Reconciles printer fiscal files (COTEPE) with RPS batch files into one Account. Each COTEPE file
 * becomes one PrinterFacts holding its Z reductions with their partial totalisers and its coupons
 * with their items, and each coupon is placed under the Z reduction that closed it. Batch lines
 * are then paired with coupons by printer sequence, issue date and CCF, and tallied by service
 * code and rate, for the whole period and per month. Finish books every coupon as the printer
 * would, counts what the batch leaves out and why, and rolls the Z figures up per printer, month
 * and account. BuildAccount fixes the call order: SetToday, every COTEPE file, every batch, then
 * Finish.
 */
#include "account/account_figures.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "account/report_text.h"
#include "base/date_text.h"
#include "base/errors.h"
#include "base/text.h"
#include "convert/cotepe_reader.h"
#include "convert/coupon_table.h"
#include "convert/discount.h"
#include "convert/field_helpers.h"
#include "formats/cotepe.h"
#include "formats/rps.h"

namespace vizod {

namespace {

using cotepe::E01;
using cotepe::E02;
using cotepe::E12;
using cotepe::E13;
using cotepe::E14;
using cotepe::E15;
using cotepe::E16;
using cotepe::IsServiceTotaliser;
using RpsHeader = rps::Header;
using RpsLine = rps::Coupon;
using RpsTrailer = rps::Trailer;

// A day's lines older than this, on the day of the run, are past the legal time to convert an
// RPS into a note.
constexpr int kDaysToConvert = 10;

std::string Trimmed(std::string_view field) {
  return std::string(TrimmedView(field));
}

// A numeric field read whole; blanks around it are allowed, anything else is a fault of the file.
std::int64_t Number(std::string_view field, const char* what, const std::string& file,
                    std::int64_t lineNumber) {
  // Blank or empty input throws instead of reading as zero. The limit of 18 digits keeps value *
  // 10 inside int64, which holds every 18-digit number but not every 19-digit one. For example, "
  // 0012 " gives 12, while "1 2" throws because the inner blank is not a digit. The message quotes
  // the field untrimmed.
  const std::string_view digits = TrimmedView(field);
  std::int64_t value = 0;
  if (digits.empty() || digits.size() > 18) {
    throw ConversionError(std::string(what) + " inválido ('" + std::string(field) + "') em " +
                          file + ", linha " + std::to_string(lineNumber));
  }
  for (char c : digits) {
    if (c < '0' || c > '9') {
      throw ConversionError(std::string(what) + " inválido ('" + std::string(field) + "') em " +
                            file + ", linha " + std::to_string(lineNumber));
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// Pads to six places for the gap texts, so 42 reads 000042.
std::string Six(std::int64_t n) {
  return ZeroPadLeft(std::to_string(n), 6);
}

// A run of one number prints alone; 7 to 9 prints as "000007 a 000009".
std::string RunText(std::int64_t first, std::int64_t last) {
  return first == last ? Six(first) : Six(first) + " a " + Six(last);
}

// The runs of missing numbers between the smallest and the largest of `numbers`.
std::vector<std::pair<std::int64_t, std::int64_t>> MissingRuns(
    const std::set<std::int64_t>& numbers) {
  // `numbers` is ordered and holds no duplicates, and every value comes from Number, so none is
  // negative. The -1 start therefore only stops the first element from opening a run. For example,
  // {3,4,7,10} gives (5,6) and (8,9). An empty or one-element set gives no runs, and nothing below
  // the smallest number counts as missing.
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  std::int64_t previous = -1;
  for (std::int64_t n : numbers) {
    if (previous >= 0 && n > previous + 1) runs.emplace_back(previous + 1, n - 1);
    previous = n;
  }
  return runs;
}

// value × rate ÷ 10000 in two parts, so that no product of a 15-digit value overflows; `half`
// is 5000 to round half a centavo up, 0 to truncate.
std::int64_t Tax(std::int64_t value, std::int64_t rate, std::int64_t half) {
  // Worked example with value 12350 and rate 500: 1*500 = 500, and (2350*500 + 5000)/10000 = 118,
  // giving 618. With half 0 the second part is 117, giving 617. The exact product is 617.5.
  return value / 10000 * rate + (value % 10000 * rate + half) / 10000;
}

// Reads only the leading digits and stops at the first character that is not one. "0500" gives
// 500; an empty rate, or one starting with a blank, gives 0.
std::int64_t RateNumber(std::string_view rate) {
  std::int64_t r = 0;
  for (std::size_t k = 0; k < rate.size() && rate[k] >= '0' && rate[k] <= '9'; ++k)
    r = r * 10 + (rate[k] - '0');
  return r;
}

bool IsGoodsRateTotaliser(std::string_view code) {
  if (IsServiceTotaliser(code)) return false;
  if (code.size() == 7 && code[2] == 'T') return true;
  return code.size() >= 2 && (code[0] == 'F' || code[0] == 'I' || code[0] == 'N') &&
         code[1] >= '0' && code[1] <= '9';
}

// One E15 item, attached to its coupon. `number` is matched against the item part of an RPS
// series. `cancel` is 'N', 'S' (whole item) or 'P' (part of it). `hasLine` is set once a batch
// line pairs with the item.
struct ItemFacts {
  std::int64_t number = 0;
  std::int64_t net = 0, discount = 0, cancelledAmount = 0;
  char cancel = 'N';
  bool service = false;
  std::string totaliser;
  bool hasLine = false;
  // Everything registered for it: its value with its own surcharge. A cancelled item keeps the
  // net total it had; a partly cancelled one the net total of what was kept.
  std::int64_t Registered() const { return net + discount + (cancel == 'P' ? cancelledAmount : 0); }
};

// One E14 coupon. `surcharge` is already an amount, because a percentage surcharge is converted
// when read. `lines` and `value` grow as PairWithCoupon pairs batch lines with it.
struct CouponFacts {
  std::string date, coo, ccf, buyer;
  std::int64_t cooNumber = 0;
  bool cancelled = false;
  std::int64_t subtotal = 0, surcharge = 0;
  std::string coupon14;  // the E14 record, read again for its discount when the items are booked
  std::vector<ItemFacts> items;
  // Its place in the printer's books: the index of the Z reduction that closed it, or one of the
  // two edges.
  static constexpr std::size_t kBefore = SIZE_MAX - 1, kAfter = SIZE_MAX;
  // Both edge markers lie above any real vector size, so `z < zs.size()` is the test for "closed
  // by a Z in the file". A coupon stays kAfter until PlaceCoupons runs.
  std::size_t z = kAfter;
  std::int64_t lines = 0, value = 0;  // the batch's lines of it
};

// Facts of one COTEPE file. E15 items find their coupon through byCooCcf, and batch lines through
// byDateCcf. `coos` gathers the COOs of Z reductions, coupons and E16 documents, so a gap in it is
// a number that no record in the file uses.
struct PrinterFacts {
  PrinterAccount account;
  std::string periodEnd;  // E01 136-143
  // The numeric form of E01's sequence, compared with the first two digits of an RPS series. The
  // account keeps the text form.
  std::int64_t sequence = 0;
  std::vector<CouponFacts> coupons;
  std::map<std::pair<std::string, std::string>, std::size_t> byCooCcf;
  std::map<std::pair<std::string, std::string>, std::size_t> byDateCcf;
  std::set<std::int64_t> coos, ccfs;
};

// Codes repeated across Z reductions, or within one, add into one entry.
void AddTotalisers(std::map<std::string, std::int64_t>& to, const ZAccount& z) {
  for (const auto& [code, amount] : z.totalisers) to[code] += amount;
}

// Fills the Account it holds by reference, which must outlive it. Batch pairing looks up
// printers_, so every COTEPE file must be read before any batch. SetToday must come before the
// batches because TakeDetail uses late_.
class AccountBuilder {
 public:
  explicit AccountBuilder(Account& account) : a_(account) {}

  // Within a file, an E13 needs an earlier E12 with the same CRZ, or the read throws. An E15 is
  // dropped unless an earlier E14 has the same COO and CCF. A later E01 or E02 overwrites the
  // printer's identity.
  void ReadCotepe(const std::string& path) {
    CotepeReader reader(path);
    std::string_view line;
    PrinterFacts p;
    while (reader.NextLine(line)) {
      const std::int64_t n = reader.LineNumber();
      const std::string_view type = RecordType(line);
      if (type == RecordTypeOf<E01>()) {
        p.account.serial = Trimmed(Get(line, E01::kSerial));
        p.account.brand = Trimmed(Get(line, E01::kBrand));
        p.account.model = Trimmed(Get(line, E01::kModel));
        p.account.sequence = Trimmed(Get(line, E01::kSequence));
        p.sequence = Number(Get(line, E01::kSequence), "Número da impressora", path, n);
        p.periodEnd = Trimmed(Get(line, E01::kFinalDate));
        // The batch's header carries the same period; a period without services has no batch.
        if (a_.periodStart.empty()) {
          a_.periodStart = Trimmed(Get(line, E01::kInitialDate));
          a_.periodEnd = Trimmed(Get(line, E01::kFinalDate));
        }
      } else if (type == RecordTypeOf<E02>()) {
        p.account.cnpj = Trimmed(Get(line, E02::kCnpj));
        p.account.userName = Trimmed(Get(line, E02::kName));
      } else if (type == RecordTypeOf<E12>()) {
        ZAccount z;
        z.serial = Trimmed(Get(line, E12::kSerial));
        z.crz = Trimmed(Get(line, E12::kCrz));
        z.coo = Trimmed(Get(line, E12::kCoo));
        z.cro = Trimmed(Get(line, E12::kCro));
        z.movementDate = Trimmed(Get(line, E12::kMovementDate));
        z.issueDate = Trimmed(Get(line, E12::kIssueDate));
        z.issueTime = Trimmed(Get(line, E12::kIssueTime));
        z.grossSales = Number(Get(line, E12::kGrossSales), "Venda bruta", path, n);
        z.issqnDiscount = GetChar(line, E12::kIssqnDiscount) == 'S';
        // The Z's own COO joins the sequence, so the Z does not show up as a gap among its
        // coupons.
        p.coos.insert(Number(z.coo, "COO", path, n));
        p.account.zs.push_back(std::move(z));
      } else if (type == RecordTypeOf<E13>()) {
        const std::string crz = Trimmed(Get(line, E13::kCrz));
        // The first Z already read with this CRZ text receives the totaliser.
        const auto z = std::find_if(p.account.zs.begin(), p.account.zs.end(),
                                    [&](const ZAccount& f) { return f.crz == crz; });
        if (z == p.account.zs.end()) {
          throw ConversionError("Totalizador parcial sem redução Z (CRZ " + crz + ") em " + path +
                                ", linha " + std::to_string(n));
        }
        z->totalisers.emplace_back(Trimmed(Get(line, E13::kTotaliser)),
                                   Number(Get(line, E13::kAmount), "Totalizador parcial", path, n));
      } else if (type == RecordTypeOf<E14>()) {
        CouponFacts c;
        c.ccf = Trimmed(Get(line, E14::kCcf));
        c.coo = Trimmed(Get(line, E14::kCoo));
        c.date = Trimmed(Get(line, E14::kIssueDate));
        c.cooNumber = Number(c.coo, "COO", path, n);
        c.subtotal = Number(Get(line, E14::kSubtotal), "Subtotal do cupom", path, n);
        const std::int64_t surcharge =
            Number(Get(line, E14::kSurcharge), "Acréscimo do cupom", path, n);
        // A percentage is in hundredths and truncated: subtotal 20000 with 250 gives 500. Any
        // other type takes the field as the amount itself.
        c.surcharge =
            GetChar(line, E14::kSurchargeType) == 'P' ? c.subtotal * surcharge / 10000 : surcharge;
        c.cancelled = GetChar(line, E14::kCancel) == 'S';
        c.buyer = Trimmed(Get(line, E14::kBuyerNumber));
        // Kept whole because Book parses it again through MakeCoupon for the coupon's discount.
        c.coupon14 = std::string(line);
        p.coos.insert(c.cooNumber);
        p.ccfs.insert(Number(c.ccf, "CCF", path, n));
        // size() before push_back is the index the coupon is about to get. A later coupon with the
        // same key takes over the map entry, while both stay in `coupons`.
        p.byCooCcf[{c.coo, c.ccf}] = p.coupons.size();
        p.byDateCcf[{c.date, c.ccf}] = p.coupons.size();
        p.coupons.push_back(std::move(c));
      } else if (type == RecordTypeOf<E15>()) {
        const auto at =
            p.byCooCcf.find({Trimmed(Get(line, E15::kCoo)), Trimmed(Get(line, E15::kCcf))});
        if (at == p.byCooCcf.end())
          continue;  // an item without its coupon is the conversion's to refuse
        ItemFacts item;
        item.number = Number(Get(line, E15::kItemNumber), "Número do item", path, n);
        item.net = Number(Get(line, E15::kNetTotal), "Valor líquido do item", path, n);
        item.discount = Number(Get(line, E15::kDiscount), "Desconto do item", path, n);
        item.cancelledAmount =
            Number(Get(line, E15::kCancelledAmount), "Valor cancelado do item", path, n);
        // A '\0' flag is taken as 'N', so an item with no flag counts as kept.
        item.cancel = GetChar(line, E15::kCancel) == '\0' ? 'N' : GetChar(line, E15::kCancel);
        item.totaliser = Trimmed(Get(line, E15::kTotaliser));
        item.service = IsServiceTotaliser(item.totaliser);
        p.coupons[at->second].items.push_back(item);
      } else if (type == RecordTypeOf<E16>()) {
        // E16 documents count only for their COO, so that they do not look like gaps.
        p.coos.insert(Number(Get(line, E16::kCoo), "COO", path, n));
      }
    }
    // Runs after the loop because placing a coupon needs every Z reduction and coupon of the file.
    PlaceCoupons(p);
    printers_.push_back(std::move(p));
  }

  // Header dates: the start is kept from whichever source set it first, and the end is overwritten
  // by every header, so the last one read wins. Trailer counts and totals add across files, for
  // comparison with batchLines and batchValue tallied line by line. An empty line is skipped
  // before line[0] is read.
  void ReadBatch(const std::string& path) {
    CotepeReader reader(path);
    std::string_view line;
    while (reader.NextLine(line)) {
      const std::int64_t n = reader.LineNumber();
      if (line.empty()) continue;
      if (line[0] == rps::kHeaderType) {
        if (a_.periodStart.empty()) a_.periodStart = std::string(Get(line, RpsHeader::kStartDate));
        a_.periodEnd = std::string(Get(line, RpsHeader::kEndDate));
      } else if (line[0] == rps::kRpsType || line[0] == rps::kCouponType) {
        TakeDetail(line, path, n);
      } else if (line[0] == rps::kTrailerType) {
        a_.trailerLines += Number(Get(line, RpsTrailer::kDetailCount), "Número de linhas", path, n);
        a_.trailerValue +=
            Number(Get(line, RpsTrailer::kServicesTotal), "Valor total dos serviços", path, n);
      }
    }
  }

  // late_ is today minus kDaysToConvert days; lines issued before it count as late, and lateUpTo
  // names the last such day. late_ and the RPS issue dates are compared as text, so both must be
  // written in the same compact form.
  void SetToday(std::chrono::year_month_day today) {
    a_.today = CompactDateText(today);
    const auto limit = std::chrono::sys_days(today) - std::chrono::days(kDaysToConvert);
    late_ = CompactDateText(std::chrono::year_month_day(limit));
    a_.lateUpTo = CompactDateText(std::chrono::year_month_day(limit - std::chrono::days(1)));
  }

  // Books every coupon and tallies eight left-out reasons, one coupon per Count call. It then
  // classifies buyers, finishes each printer and rolls up groups and months. It must run after all
  // files are read, and only once, because it appends to the Account's lists.
  void Finish() {
    LeftOutReason cancelledCoupons{
        "Cupons cancelados (serviços, pelo valor que a impressora cancela)"};
    LeftOutReason cancelledItems{"Itens de serviço cancelados"};
    LeftOutReason partlyCancelled{"Partes canceladas de itens de serviço"};
    LeftOutReason surcharges{"Acréscimos sobre cupons só de serviços (AS)"};
    LeftOutReason unspread{"Centavos de desconto não repartidos pelas linhas RPS"};
    LeftOutReason notInBatch{"Cupons com serviços sem linha no lote"};
    LeftOutReason goods{"Mercadorias vendidas (ICMS), líquidas de descontos"};
    LeftOutReason cancelledGoods{"Mercadorias canceladas"};
    for (PrinterFacts& p : printers_) {
      for (CouponFacts& c : p.coupons) {
        Booked b;
        // A coupon outside the file's Z reductions is booked as if the printer discounts services,
        // and its booking joins no Z.
        Book(c, c.z < p.account.zs.size() ? p.account.zs[c.z].issqnDiscount : true, b);
        if (c.z < p.account.zs.size()) p.account.zs[c.z].booked.Add(b);
        std::int64_t services = 0, cancelled = 0, partly = 0, goodsItems = 0,
                     cancelledGoodsItems = 0;
        std::int64_t liveServices = 0, withoutLine = 0;
        for (const ItemFacts& i : c.items) {
          // An item is gone when its coupon is cancelled or the item itself is cancelled whole.
          const bool gone = c.cancelled || i.cancel == 'S';
          if (i.service) {
            ++services;
            if (!c.cancelled && i.cancel == 'S') ++cancelled;
            if (!gone && i.cancel == 'P') ++partly;
            if (!gone) ++liveServices;
            if (!gone && !i.hasLine) ++withoutLine;
          } else {
            if (gone)
              ++cancelledGoodsItems;
            else
              ++goodsItems;
          }
        }
        // A cancelled coupon with services counts once, with all it cancels on the service side.
        // Otherwise whole service items and partial cancellations count apart. For example, an 'S'
        // item with net 1000 and an item cancelling 500 of itself give cancelledServices 1500 and
        // itemsValue 1000, so 500 is counted as partly cancelled.
        if (c.cancelled && services > 0) {
          Count(cancelledCoupons, services, b.cancelledServices);
        } else {
          const std::int64_t itemsValue = CancelledItemsValue(c);
          if (cancelled > 0) Count(cancelledItems, cancelled, itemsValue);
          if (partly > 0) Count(partlyCancelled, partly, b.cancelledServices - itemsValue);
        }
        // Surcharges and unspread centavos count coupons and value but no items.
        if (b.serviceSurcharges > 0) Count(surcharges, 0, b.serviceSurcharges);
        if (b.unspread > 0) Count(unspread, 0, b.unspread);
        // Counted only when no live service item got a line and no line of the batch paired with
        // the coupon at all.
        if (withoutLine > 0 && withoutLine == liveServices && c.lines == 0)
          Count(notInBatch, withoutLine, ServicesOfCoupon(c, b));
        if (goodsItems > 0) Count(goods, goodsItems, b.goods);
        if (cancelledGoodsItems > 0 || b.cancelledGoods > 0)
          Count(cancelledGoods, cancelledGoodsItems, b.cancelledGoods);
        // Only live coupons that have service items have their buyer checked.
        ClassifyBuyer(c, services > 0 && !c.cancelled);
      }
      FinishPrinter(p);
    }
    a_.leftOut = {cancelledCoupons, cancelledItems, partlyCancelled, surcharges,
                  unspread,         notInBatch,     goods,           cancelledGoods};
    // The maps iterate by (code, rate + kind), so the lists come out in that order.
    for (auto& [key, group] : codes_) a_.codes.push_back(group);
    for (auto& [key, group] : exempt_) a_.exempt.push_back(group);
    FinishMonths();
  }

 private:
  static void Count(LeftOutReason& r, std::int64_t items, std::int64_t value) {
    ++r.coupons;
    r.items += items;
    r.value += value;
  }

  // Everything registered for a cancelled item: its value and its own surcharge, that is its net
  // total with its own discount given back.
  static std::int64_t CancelledItemsValue(const CouponFacts& c) {
    std::int64_t sum = 0;
    for (const ItemFacts& i : c.items)
      if (i.service && i.cancel == 'S') sum += i.Registered();
    return sum;
  }

  // Book took the unspread centavos out of `services`; adding them back gives the coupon's
  // services before that last discount.
  static std::int64_t ServicesOfCoupon(const CouponFacts&, const Booked& b) {
    return b.services + b.unspread;
  }

  // Books a coupon as the printer does (see Booked). The coupon discount's shares are the
  // conversion's, taken item by item in order, the printer's own rule for service items.
  static void Book(const CouponFacts& c, bool issqnDiscount, Booked& b) {
    bool onlyServices = true;
    for (const ItemFacts& i : c.items) onlyServices = onlyServices && i.service;
    if (c.cancelled) {
      for (const ItemFacts& i : c.items)
        (i.service ? b.cancelledServices : b.cancelledGoods) += i.Registered();
      (onlyServices ? b.cancelledServices : b.cancelledGoods) += c.surcharge;
      return;
    }
    const Coupon rule = MakeCoupon(c.coupon14, true);
    const auto discount = static_cast<std::int64_t>(rule.discountValue);
    std::int64_t running = 0, booked = 0, goodsValue = 0;
    const ItemFacts* lastService = nullptr;
    // A whole-cancelled item books its registered value; a kept item books only its cancelled part
    // and its own discount.
    for (const ItemFacts& i : c.items) {
      if (i.cancel == 'S') {
        (i.service ? b.cancelledServices : b.cancelledGoods) += i.Registered();
      } else {
        (i.service ? b.cancelledServices : b.cancelledGoods) += i.cancelledAmount;
        (i.service ? b.serviceDiscounts : b.goodsDiscounts) += i.discount;
      }
      if (!i.service) {
        if (i.cancel != 'S') goodsValue += i.net;
        continue;
      }
      std::int64_t share = 0;
      // Shares are taken only when the Z says the printer discounts services and the coupon has a
      // discount rate; otherwise the whole discount becomes the rest.
      if (issqnDiscount && rule.discountRate > 0) {
        share = static_cast<std::int64_t>(
            ItemShare(static_cast<long double>(i.net), rule.discountRate));
        // Gives the item the last centavo when it alone keeps the shares from reaching the
        // discount. For example, with discount 100, running 60 and share 39, the share becomes 40
        // if the item's net allows it.
        if (discount == running + share + 1 && share + 1 <= i.net) share += 1;
        running += share;
      }
      // A cancelled item's share still counts in `running`, which only feeds the one-centavo
      // check; nothing of it is booked.
      if (i.cancel == 'S') continue;
      share = std::min(share, discount - booked);
      booked += share;
      b.services += i.net - share;
      b.serviceDiscounts += share;
      b.serviceShares += share;
      lastService = &i;
    }
    // When the coupon has goods, the rest goes to them even if it is zero. With no goods, the rest
    // is booked only if the printer discounts services and at least one live service item exists;
    // otherwise it stays unbooked.
    const std::int64_t rest = discount - booked;
    if (goodsValue > 0) {
      b.goods += goodsValue - rest;
      b.goodsDiscounts += rest;
    } else if (rest > 0 && issqnDiscount && lastService != nullptr) {
      b.services -= rest;
      b.serviceDiscounts += rest;
      b.unspread += rest;
      ++b.unspreadCoupons;
    }
    (onlyServices ? b.serviceSurcharges : b.goodsSurcharges) += c.surcharge;
  }

  // Each coupon goes to the Z reduction that closed it: the first Z whose COO follows the
  // coupon's. Coupons of the period's first day sold before a COO that the file lacks were closed
  // by the Z reduction of the day before, which is outside the period.
  void PlaceCoupons(PrinterFacts& p) {
    // Sorted by numeric COO before any coupon records an index into zs, so those indices refer to
    // this order. Each COO was already checked as digits by Number, which is what lets stoll read
    // it.
    auto& zs = p.account.zs;
    std::sort(zs.begin(), zs.end(), [](const ZAccount& x, const ZAccount& y) {
      return std::stoll(x.coo) < std::stoll(y.coo);
    });
    std::vector<std::int64_t> zCoos;
    zCoos.reserve(zs.size());
    for (const ZAccount& z : zs) zCoos.push_back(std::stoll(z.coo));
    const auto runs = MissingRuns(p.coos);
    // earlierZ becomes the start of the last gap lying wholly below the first Z. For example, with
    // coupons 100, 101, 103 and 104 and the first Z at 105, the gap is 102. Coupons 100 and 101
    // then go kBefore, and 103 and 104 go to that Z.
    std::int64_t earlierZ = -1;  // the COO below which coupons belong to an earlier Z
    if (!zs.empty()) {
      for (const auto& [first, last] : runs)
        if (last < zCoos.front()) earlierZ = first;
    }
    for (CouponFacts& c : p.coupons) {
      // upper_bound finds the first Z whose COO is strictly greater. With Z COOs 105 and 210,
      // coupon 150 goes to index 1 and coupon 230 goes kAfter.
      const auto at = std::upper_bound(zCoos.begin(), zCoos.end(), c.cooNumber);
      if (at == zCoos.end()) {
        c.z = CouponFacts::kAfter;
      } else if (at == zCoos.begin() && c.cooNumber < earlierZ) {
        c.z = CouponFacts::kBefore;
      } else {
        c.z = static_cast<std::size_t>(at - zCoos.begin());
        ZAccount& z = zs[c.z];
        ++z.coupons;
        if (z.firstCoo.empty() || c.coo < z.firstCoo) z.firstCoo = c.coo;
        if (c.coo > z.lastCoo) z.lastCoo = c.coo;
      }
    }
    // A Z issued after the period's end closes documents issued after it too (a movement past
    // midnight), and the file lacks them: the missing COOs just below its own.
    std::vector<std::pair<std::int64_t, std::int64_t>> explained;
    for (std::size_t k = 0; k < zs.size(); ++k) {
      // Issue dates are compared as text with the period end; nothing is tried when the file gave
      // no end.
      if (zs[k].issueDate <= p.periodEnd || p.periodEnd.empty()) continue;
      for (const auto& run : runs) {
        if (run.second + 1 == zCoos[k]) {
          zs[k].outsideCoos = RunText(run.first, run.second);
          explained.push_back(run);
        }
      }
    }
    // The gap that stands for the earlier Z is not reported either.
    if (earlierZ >= 0) {
      for (const auto& run : runs)
        if (run.first == earlierZ) explained.push_back(run);
    }
    // Only COO gaps with no explanation are reported. Every CCF gap is reported.
    for (const auto& run : runs) {
      if (std::find(explained.begin(), explained.end(), run) == explained.end())
        a_.cooGaps.push_back(RunText(run.first, run.second));
    }
    for (const auto& run : MissingRuns(p.ccfs))
      a_.ccfGaps.push_back(RunText(run.first, run.second));
    // Kept by serial so that FinishPrinter can name the missing COO in its text.
    if (earlierZ >= 0) earlierZCoo_[p.account.serial] = earlierZ;
  }

  // Every line counts into the batch totals and the late count, whether or not it pairs. It then
  // adds to its code-and-rate group and to the same group for its month, keyed by the first six
  // characters of the issue date.
  void TakeDetail(std::string_view line, const std::string& path, std::int64_t n) {
    const std::string date(Get(line, RpsLine::kIssueDate));
    const bool cancelled = GetChar(line, RpsLine::kSituation) == 'C';
    const std::int64_t value =
        Number(Get(line, RpsLine::kServicesValue), "Valor dos serviços", path, n);
    ++a_.batchLines;
    a_.batchValue += value;
    if (date < late_) ++a_.lateLines;
    const std::string totaliser = PairWithCoupon(line, date, cancelled, value, path, n);
    const std::string code(Get(line, RpsLine::kServiceCode));
    const std::string rate(Get(line, RpsLine::kRate));
    // The kind joins the rate in the key, so zero-rate lines are split by kind while taxed lines
    // carry an empty kind.
    const std::string kind = rate == "0000" ? ZeroRateKind(totaliser) : std::string();
    auto& groups = rate == "0000" ? exempt_ : codes_;
    for (CodeRateAccount* group :
         {&groups[{code, rate + kind}], &monthCodes_[{date.substr(0, 6), code, rate + kind}]}) {
      group->serviceCode = code;
      group->rate = rate;
      group->kind = kind;
      group->AddLine(value);
    }
  }

  // Exempt, not levied and substitution items carry no rate: the item's totaliser tells them
  // apart.
  static std::string ZeroRateKind(std::string_view totaliser) {
    // Decided by the first two characters of the totaliser; any other or empty totaliser gets a
    // zero-rate label.
    const std::string_view kind = totaliser.substr(0, 2);
    if (kind == "IS") return "Isento";
    if (kind == "NS") return "Não tributado";
    if (kind == "FS") return "Substituição tributária";
    return totaliser.empty() ? "Alíquota zero" : "Alíquota zero (" + std::string(totaliser) + ")";
  }

  // The line's coupon, by the printer's number in the series and the date and CCF in the RPS
  // number, takes the line; gives the item's totaliser, empty when no coupon holds the line.
  std::string PairWithCoupon(std::string_view line, const std::string& date, bool cancelled,
                             std::int64_t value, const std::string& path, std::int64_t n) {
    // The series splits into printer sequence and item number: "0312" gives printer 3, item 12.
    // Any part that is not digits throws. The last six characters of the RPS number are the CCF,
    // or the whole number when it is shorter. Only the first printer with that sequence and a
    // coupon of that date and CCF takes the line. The date must be written exactly as in the E14
    // for the key to match.
    const std::string_view series = Get(line, RpsLine::kSeries);
    const std::string_view number = Get(line, RpsLine::kNumber);
    const std::int64_t sequence = Number(series.substr(0, 2), "Série do RPS", path, n);
    const std::int64_t itemNumber = Number(series.substr(2), "Série do RPS", path, n);
    const std::string ccf(number.substr(number.size() < 6 ? 0 : number.size() - 6));
    std::string totaliser;
    for (PrinterFacts& p : printers_) {
      if (p.sequence != sequence) continue;
      const auto at = p.byDateCcf.find({date, ccf});
      if (at == p.byDateCcf.end()) continue;
      CouponFacts& c = p.coupons[at->second];
      ++c.lines;
      c.value += value;
      p.account.batchLines += 1;
      p.account.batchValue += value;
      // Every service item with the line's number is marked; the totaliser returned is the last
      // one found.
      for (ItemFacts& i : c.items) {
        if (i.number != itemNumber || !i.service) continue;
        i.hasLine = true;
        totaliser = i.totaliser;
        // The batch counts as having taken discounts when a live line is worth less than its
        // item's net.
        if (!cancelled && i.net > value) a_.batchTookDiscounts = true;
      }
      // Z tallies grow only when the coupon lies under a Z of the file.
      if (c.z < p.account.zs.size()) {
        ZAccount& z = p.account.zs[c.z];
        ++z.rpsLines;
        if (cancelled) ++z.rpsCancelledLines;
        z.batchValue += value;
      }
      return totaliser;
    }
    // Lines that no coupon takes count as unpaired, and NetDifference adds their value.
    ++a_.unpairedLines;
    a_.unpairedValue += value;
    return totaliser;
  }

  void ClassifyBuyer(const CouponFacts& c, bool withServices) {
    if (!withServices) return;
    int kind = kTaxpayerInvalid;
    // A buyer with any character other than a digit is invalid without further checks. An
    // all-digit one, the empty string included, goes to ClassifyTaxpayerNumber. Only anonymous and
    // invalid buyers are recorded.
    if (c.buyer.find_first_not_of("0123456789") == std::string::npos) {
      kind = ClassifyTaxpayerNumber(c.buyer);
    }
    if (kind == kTaxpayerNone) {
      ++a_.anonymousCoupons;
    } else if (kind == kTaxpayerInvalid) {
      a_.invalidBuyers.push_back({c.date, c.coo, c.ccf, c.buyer});
    }
  }

  // The coupons at either edge of the printer's books, and the Z reductions that closed
  // documents outside the period, as named items.
  void FinishPrinter(PrinterFacts& p) {
    PrinterAccount& pa = p.account;
    // The printer's serial is named only when several printers were read.
    const std::string who = printers_.size() > 1 ? " (impressora " + pa.serial + ")" : "";
    struct EdgeTally {
      std::int64_t coupons = 0, value = 0;
      std::string firstCoo, lastCoo, firstDate, lastDate;
    } before, after;
    // Edge coupons are tallied with the batch value paired with them, not with the coupon's own
    // amount.
    for (const CouponFacts& c : p.coupons) {
      if (c.z < pa.zs.size()) continue;
      EdgeTally& t = c.z == CouponFacts::kBefore ? before : after;
      ++t.coupons;
      t.value += c.value;
      if (t.firstCoo.empty() || c.coo < t.firstCoo) t.firstCoo = c.coo;
      if (c.coo > t.lastCoo) t.lastCoo = c.coo;
      if (t.firstDate.empty() || c.date < t.firstDate) t.firstDate = c.date;
      if (c.date > t.lastDate) t.lastDate = c.date;
    }
    const auto range = [](const EdgeTally& t) {
      return "COO " + (t.firstCoo == t.lastCoo ? t.firstCoo : t.firstCoo + " a " + t.lastCoo) +
             (t.firstDate == t.lastDate
                  ? ", de " + DayText(t.firstDate)
                  : ", de " + DayText(t.firstDate) + " a " + DayText(t.lastDate));
    };
    if (before.coupons > 0) {
      a_.edges.push_back(
          {std::to_string(before.coupons) + (before.coupons == 1 ? " cupom" : " cupons") + " (" +
               range(before) + ") fechados pela redução Z do movimento anterior ao período" +
               " (COO " + Six(earlierZCoo_[pa.serial]) +
               ", que o arquivo não traz): suas linhas estão no lote, sua redução Z não" + who,
           before.value});
    }
    if (after.coupons > 0) {
      a_.edges.push_back(
          {std::to_string(after.coupons) + (after.coupons == 1 ? " cupom" : " cupons") + " (" +
               range(after) +
               ") emitidos depois da última redução Z do período: serão fechados pela próxima" +
               " redução Z, fora do período; suas linhas estão no lote" + who,
           after.value});
    }
    // Every Z adds to the printer's service and gross totals. Those for which Edge() is true also
    // become an edge item carrying RawDifference as their value.
    for (const ZAccount& z : pa.zs) {
      pa.zServices += z.ServicesValue();
      pa.zGross += z.grossSales;
      if (!z.Edge()) continue;
      a_.edges.push_back({"A redução Z de " + DayText(z.movementDate) + " (CRZ " + z.crz +
                              "), emitida em " + DayText(z.issueDate) +
                              ", fecha também os documentos COO " + z.outsideCoos +
                              ", emitidos depois do fim do período: a redução Z tem R$ " +
                              ReaisText(-z.RawDifference()) +
                              " de serviços que ficam para o lote do período seguinte" + who,
                          z.RawDifference()});
    }
  }

  // Months are keyed by the first six characters of the Z's movement date or of the line's issue
  // date. A month with lines but no Z still gets an entry. Printers are copied into the account
  // here, so their totals from FinishPrinter must be complete, which Finish ensures by calling
  // this last.
  void FinishMonths() {
    std::map<std::string, MonthAccount> months;
    for (const PrinterFacts& p : printers_) {
      for (const ZAccount& z : p.account.zs) {
        MonthAccount& m = months[z.movementDate.substr(0, 6)];
        AddTotalisers(m.totalisers, z);
        AddTotalisers(a_.totalisers, z);
        m.zServices += z.ServicesValue();
        a_.zServices += z.ServicesValue();
        a_.zGross += z.grossSales;
        a_.booked.Add(z.booked);
      }
      a_.printers.push_back(p.account);
    }
    for (const auto& [key, group] : monthCodes_) {
      // Month groups with rate "0000" are listed as exempt; the month's batch value adds both
      // kinds.
      MonthAccount& m = months[std::get<0>(key)];
      (group.rate == "0000" ? m.exempt : m.codes).push_back(group);
      m.batchValue += group.value;
    }
    for (auto& [month, m] : months) {
      m.month = month;
      a_.months.push_back(std::move(m));
    }
  }

  Account& a_;
  std::vector<PrinterFacts> printers_;
  // The COO that starts the earlier-Z gap, by printer serial.
  std::map<std::string, std::int64_t> earlierZCoo_;
  std::map<std::pair<std::string, std::string>, CodeRateAccount> codes_, exempt_;
  // Per month: (first six characters of the issue date, code, rate + kind).
  std::map<std::tuple<std::string, std::string, std::string>, CodeRateAccount> monthCodes_;
  // The first day whose lines are not late; set by SetToday.
  std::string late_;
};

}  // namespace

// Adds every field, so a Z's booking is the sum of the bookings of the coupons it closed.
void Booked::Add(const Booked& o) {
  services += o.services;
  goods += o.goods;
  cancelledServices += o.cancelledServices;
  cancelledGoods += o.cancelledGoods;
  serviceDiscounts += o.serviceDiscounts;
  goodsDiscounts += o.goodsDiscounts;
  serviceSurcharges += o.serviceSurcharges;
  goodsSurcharges += o.goodsSurcharges;
  serviceShares += o.serviceShares;
  unspread += o.unspread;
  unspreadCoupons += o.unspreadCoupons;
}

// Sums every service totaliser, repeats included.
std::int64_t ZAccount::ServicesValue() const {
  std::int64_t sum = 0;
  for (const auto& [code, amount] : totalisers)
    if (IsServiceTotaliser(code)) sum += amount;
  return sum;
}

std::int64_t ZAccount::GoodsValue() const {
  std::int64_t sum = 0;
  for (const auto& [code, amount] : totalisers)
    if (IsGoodsRateTotaliser(code)) sum += amount;
  return sum;
}

// Sums every entry with this code; a code that is absent gives 0.
std::int64_t ZAccount::Totaliser(const std::string& code) const {
  std::int64_t sum = 0;
  for (const auto& [c, amount] : totalisers)
    if (c == code) sum += amount;
  return sum;
}

// Every totaliser except OPNF; LikelyCause compares this with the gross sales.
std::int64_t ZAccount::TotalisersSum() const {
  std::int64_t sum = 0;
  for (const auto& [code, amount] : totalisers)
    if (code != "OPNF") sum += amount;
  return sum;
}

// Checks causes in a fixed order and returns the first that fits. No difference, or an edge Z,
// gives an empty text. After that come: a Z that disagrees with its own totalisers, a difference
// equal to the unspread centavos, a discount mismatch either way, booked services that differ from
// the totalisers, and lastly lines missing or extra in the batch.
std::string ZAccount::LikelyCause(bool batchTookDiscounts) const {
  const std::int64_t diff = RawDifference();
  if (diff == 0 || Edge()) return {};
  if (grossSales != TotalisersSum()) {
    return "A redução Z não fecha consigo mesma: a venda bruta (R$ " + ReaisText(grossSales) +
           ") difere da soma dos seus totalizadores (R$ " + ReaisText(TotalisersSum()) + ").";
  }
  if (booked.unspread > 0 && diff == booked.unspread) {
    return "São os R$ " + ReaisText(booked.unspread) +
           " de desconto que a conversão não reparte pelas linhas RPS e que a impressora deu a um"
           " item de serviço.";
  }
  if (issqnDiscount && !batchTookDiscounts && booked.serviceShares > 0 &&
      diff == booked.serviceShares + booked.unspread) {
    return "O lote foi gerado sem desconto, mas a redução Z diz que a impressora aplica o desconto"
           " do cupom aos serviços: gere o lote com a opção de desconto.";
  }
  if (!issqnDiscount && batchTookDiscounts && diff < 0) {
    return "O lote tirou dos serviços o desconto do cupom, mas a redução Z diz que a impressora não"
           " desconta serviços: gere o lote sem a opção de desconto.";
  }
  if (booked.services != ServicesValue()) {
    return "A impressora discorda de si mesma: os totalizadores de serviço da redução Z somam R$ " +
           ReaisText(ServicesValue()) + ", os cupons que ela fechou, R$ " +
           ReaisText(booked.services) + ".";
  }
  return "Os cupons que a redução Z fechou somam R$ " + ReaisText(booked.services) +
         " de serviços e as linhas RPS deles, R$ " + ReaisText(batchValue) +
         ": faltam ou sobram linhas no lote.";
}

// Rounded and truncated ISS are both kept per line, so the totals add per-line results: a line of
// 12350 at rate 500 adds 618 and 617.
void CodeRateAccount::AddLine(std::int64_t lineValue) {
  const std::int64_t r = RateNumber(rate);
  ++lines;
  value += lineValue;
  iss += Tax(lineValue, r, 5000);
  issTruncated += Tax(lineValue, r, 0);
}

std::int64_t PrinterAccount::Difference() const {
  std::int64_t sum = 0;
  for (const ZAccount& z : zs) sum += z.Difference();
  return sum;
}

// Pairs each Z with its printer's index, ordered by movement date. The sort is stable, so Z
// reductions of one date keep printer order and then COO order. The pointers stay valid only while
// `printers` is not changed.
std::vector<std::pair<std::size_t, const ZAccount*>> Account::AllZs() const {
  std::vector<std::pair<std::size_t, const ZAccount*>> all;
  for (std::size_t p = 0; p < printers.size(); ++p)
    for (const ZAccount& z : printers[p].zs) all.emplace_back(p, &z);
  std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
    return x.second->movementDate < y.second->movementDate;
  });
  return all;
}

// Counts Z reductions, not distinct dates: two printers differing on one date count as two.
int Account::DaysWithDifference() const {
  int days = 0;
  for (const auto& [p, z] : AllZs()) days += z->Difference() != 0;
  return days;
}

// Unpaired lines count as batch surplus; each Z adds its signed difference.
std::int64_t Account::NetDifference() const {
  std::int64_t sum = unpairedValue;
  for (const auto& [p, z] : AllZs()) sum += z->Difference();
  return sum;
}

// Unpaired value plus the size of every Z's difference, so differences of opposite sign do not
// cancel.
std::int64_t Account::AbsoluteDifference() const {
  std::int64_t sum = unpairedValue;
  for (const auto& [p, z] : AllZs())
    sum += z->Difference() < 0 ? -z->Difference() : z->Difference();
  return sum;
}

// Only taxed groups; exempt groups are left out.
std::int64_t Account::IssTotal() const {
  std::int64_t sum = 0;
  for (const auto& c : codes) sum += c.iss;
  return sum;
}

std::int64_t Account::IssTruncatedTotal() const {
  std::int64_t sum = 0;
  for (const auto& c : codes) sum += c.issTruncated;
  return sum;
}

// The order here is the one AccountBuilder needs: the date first, the printer files before the
// batches, and Finish last.
Account BuildAccount(const std::vector<std::string>& cotepePaths,
                     const std::vector<std::string>& batchPaths, const std::string& im,
                     std::chrono::year_month_day today) {
  Account account;
  account.im = im;
  account.batchFiles = batchPaths;
  AccountBuilder builder(account);
  builder.SetToday(today);
  for (const auto& path : cotepePaths) builder.ReadCotepe(path);
  for (const auto& path : batchPaths) builder.ReadBatch(path);
  builder.Finish();
  return account;
}

Account BuildAccount(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                     const std::string& im, std::chrono::year_month_day today) {
  return BuildAccount(std::vector<std::string>{cotepePath}, batchPaths, im, today);
}

namespace {

// A negative difference reads as less in the batch, any other as more.
std::string Direction(std::int64_t difference) {
  return "R$ " + ReaisText(difference < 0 ? -difference : difference) +
         (difference < 0 ? " a menos no lote" : " a mais no lote");
}

}  // namespace

// With no differing Z and no unpaired line, the verdict is either a clean check or a notice that
// no Z was read, plus a pointer to edge items if there are any. Otherwise it states the count of
// differing Z reductions, the net difference, up to five differing Z reductions and the unpaired
// lines.
std::string ReconciliationVerdict(const Account& account) {
  const int days = account.DaysWithDifference();
  if (days == 0 && account.unpairedLines == 0) {
    if (account.AllZs().empty())
      return "Nenhuma redução Z no período para conferir; veja o relatório";
    std::string text = "Conferido com as reduções Z: sem diferença";
    if (!account.edges.empty()) text += "; há itens na borda do período, veja o relatório";
    return text;
  }
  const std::int64_t net = account.NetDifference();
  std::string text = days == 0
                         ? std::string("Diferença")
                         : "Diferença em " + std::to_string(days) + (days == 1 ? " dia" : " dias");
  text += net == 0 ? ", líquida zero" : ", líquida de " + Direction(net);
  std::vector<std::string> each;
  const bool several = account.printers.size() > 1;
  for (const auto& [p, z] : account.AllZs()) {
    if (z->Difference() == 0) continue;
    // On the sixth differing Z the list closes with the remaining count: seven differing Z
    // reductions list five, then "e mais 2".
    if (each.size() == 5) {
      each.push_back("e mais " + std::to_string(days - 5));
      break;
    }
    each.push_back(DayText(z->movementDate) +
                   (several ? " (" + account.printers[p].serial + ")" : "") + ": " +
                   Direction(z->Difference()));
  }
  if (account.unpairedLines > 0) {
    each.push_back(std::to_string(account.unpairedLines) + " linhas sem cupom: R$ " +
                   ReaisText(account.unpairedValue));
  }
  text += " (";
  for (std::size_t k = 0; k < each.size(); ++k) text += (k ? "; " : "") + each[k];
  return text + "); veja o relatório";
}

}  // namespace vizod
