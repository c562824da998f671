#include "account/account_figures.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "account/report_text.h"
#include "base/errors.h"
#include "base/text.h"
#include "convert/cotepe_reader.h"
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

std::string DateNumberText(std::chrono::year_month_day d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return text;
}

// The runs of missing numbers between the smallest and the largest of `numbers`.
std::vector<std::string> Gaps(const std::set<std::int64_t>& numbers) {
  std::vector<std::string> gaps;
  std::int64_t previous = -1;
  for (std::int64_t n : numbers) {
    if (previous >= 0 && n > previous + 1) {
      const std::string first = ZeroPadLeft(std::to_string(previous + 1), 6);
      gaps.push_back(n == previous + 2 ? first
                                       : first + " a " + ZeroPadLeft(std::to_string(n - 1), 6));
    }
    previous = n;
  }
  return gaps;
}

struct CouponFacts {
  std::string date, coo, ccf, buyer;
  bool cancelled = false;
  bool hasService = false;
};

class AccountBuilder {
 public:
  AccountBuilder(Account& account) : a_(account) {}

  void ReadCotepe(const std::string& path) {
    CotepeReader reader(path);
    std::string_view line;
    while (reader.NextLine(line)) {
      const std::int64_t n = reader.LineNumber();
      const std::string_view type = RecordType(line);
      if (type == RecordTypeOf<E01>()) {
        a_.serial = Trimmed(Get(line, E01::kSerial));
        a_.brand = Trimmed(Get(line, E01::kBrand));
        a_.model = Trimmed(Get(line, E01::kModel));
        a_.sequence = Trimmed(Get(line, E01::kSequence));
      } else if (type == RecordTypeOf<E02>()) {
        a_.cnpj = Trimmed(Get(line, E02::kCnpj));
        a_.userName = Trimmed(Get(line, E02::kName));
      } else if (type == RecordTypeOf<E12>()) {
        ZFigures z;
        z.crz = Trimmed(Get(line, E12::kCrz));
        z.coo = Trimmed(Get(line, E12::kCoo));
        z.movementDate = Trimmed(Get(line, E12::kMovementDate));
        z.grossSales = Number(Get(line, E12::kGrossSales), "Venda bruta", path, n);
        z.issqnDiscount = Get(line, E12::kIssqnDiscount) == "S";
        zs_.push_back(z);
        coos_.insert(Number(z.coo, "COO", path, n));
      } else if (type == RecordTypeOf<E13>()) {
        const std::string crz = Trimmed(Get(line, E13::kCrz));
        const auto z =
            std::find_if(zs_.begin(), zs_.end(), [&](const ZFigures& f) { return f.crz == crz; });
        if (z == zs_.end()) {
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
        c.cancelled = Get(line, E14::kCancel) == "S";
        c.buyer = Trimmed(Get(line, E14::kBuyerNumber));
        coos_.insert(Number(c.coo, "COO", path, n));
        ccfs_.insert(Number(c.ccf, "CCF", path, n));
        coupons_.push_back(c);
        ++Day(c.date).coupons;
      } else if (type == RecordTypeOf<E15>()) {
        Item(line, path, n);
      } else if (type == RecordTypeOf<E16>()) {
        coos_.insert(Number(Get(line, E16::kCoo), "COO", path, n));
      }
    }
  }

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
        // The two kinds of detail line share these fields.
        const std::string date(Get(line, RpsLine::kIssueDate));
        const bool cancelled = Get(line, RpsLine::kSituation) == "C";
        const std::int64_t value =
            Number(Get(line, RpsLine::kServicesValue), "Valor dos serviços", path, n);
        DayAccount& day = Day(date);
        ++day.rpsLines;
        day.batchValue += value;
        if (cancelled) ++day.rpsCancelledLines;
        ++a_.batchLines;
        a_.batchValue += value;
        const std::string code(Get(line, RpsLine::kServiceCode));
        const std::string rate(Get(line, RpsLine::kRate));
        auto& groups = rate == "0000" ? exempt_ : codes_;
        CodeRateAccount& group = groups[{code, rate}];
        group.serviceCode = code;
        group.rate = rate;
        ++group.lines;
        group.value += value;
        if (date < late_) ++a_.lateLines;
      } else if (line[0] == rps::kTrailerType) {
        a_.trailerLines += Number(Get(line, RpsTrailer::kDetailCount), "Número de linhas", path, n);
        a_.trailerValue +=
            Number(Get(line, RpsTrailer::kServicesTotal), "Valor total dos serviços", path, n);
      }
    }
  }

  void SetToday(std::chrono::year_month_day today) {
    a_.today = DateNumberText(today);
    const auto limit = std::chrono::sys_days(today) - std::chrono::days(kDaysToConvert);
    late_ = DateNumberText(std::chrono::year_month_day(limit));
    a_.lateUpTo = DateNumberText(std::chrono::year_month_day(limit - std::chrono::days(1)));
  }

  void Finish() {
    for (auto& z : zs_) {
      a_.zServices += z.ServicesValue();
      a_.zGross += z.grossSales;
      Day(z.movementDate).zs.push_back(std::move(z));
    }
    for (auto& [date, day] : days_) a_.days.push_back(std::move(day));
    for (auto& [key, group] : codes_) a_.codes.push_back(group);
    for (auto& [key, group] : exempt_) a_.exempt.push_back(group);
    a_.cooGaps = Gaps(coos_);
    a_.ccfGaps = Gaps(ccfs_);

    LeftOutReason cancelledCoupons{"Cupom cancelado (linhas RPS canceladas, valor zero)"};
    LeftOutReason cancelledItems{"Item de serviço cancelado (linha RPS cancelada, valor zero)"};
    LeftOutReason goods{"Mercadoria (ICMS): não é serviço"};
    LeftOutReason noService{"Cupom sem nenhum item de serviço (já contado em mercadoria)"};
    for (const CouponFacts& c : coupons_) {
      const ItemTally& t = tallies_[c.coo];
      if (c.cancelled && t.services > 0) {
        ++cancelledCoupons.coupons;
        cancelledCoupons.items += t.services;
        cancelledCoupons.value += t.servicesValue;
      }
      if (t.cancelledServices > 0 && !c.cancelled) {
        ++cancelledItems.coupons;
        cancelledItems.items += t.cancelledServices;
        cancelledItems.value += t.cancelledServicesValue;
      }
      if (t.goods > 0) {
        ++goods.coupons;
        goods.items += t.goods;
        goods.value += t.goodsValue;
      }
      if (t.services == 0) {
        ++noService.coupons;
        noService.items += t.goods;
        noService.value += t.goodsValue;
      }
      if (t.services == 0 || c.cancelled) continue;
      int kind = kTaxpayerInvalid;
      if (c.buyer.find_first_not_of("0123456789") == std::string::npos) {
        kind = ClassifyTaxpayerNumber(c.buyer);
      }
      if (kind == kTaxpayerNone) {
        ++a_.anonymousCoupons;
      } else if (kind == kTaxpayerInvalid) {
        a_.invalidBuyers.push_back({c.date, c.coo, c.ccf, c.buyer});
      }
    }
    a_.leftOut = {cancelledCoupons, cancelledItems, goods, noService};
  }

 private:
  struct ItemTally {
    std::int64_t services = 0, servicesValue = 0;
    std::int64_t cancelledServices = 0, cancelledServicesValue = 0;
    std::int64_t goods = 0, goodsValue = 0;
  };

  DayAccount& Day(const std::string& date) {
    DayAccount& day = days_[date];
    day.date = date;
    return day;
  }

  void Item(std::string_view line, const std::string& path, std::int64_t n) {
    const std::string coo = Trimmed(Get(line, E15::kCoo));
    const std::string_view totaliser = TrimmedView(Get(line, E15::kTotaliser));
    const std::int64_t net = Number(Get(line, E15::kNetTotal), "Valor líquido do item", path, n);
    ItemTally& t = tallies_[coo];
    if (!cotepe::IsServiceTotaliser(totaliser)) {
      ++t.goods;
      t.goodsValue += net;
      return;
    }
    ++t.services;
    t.servicesValue += net;
    if (Get(line, E15::kCancel) == "S") {
      ++t.cancelledServices;
      t.cancelledServicesValue += net;
    }
  }

  Account& a_;
  std::vector<ZFigures> zs_;
  std::vector<CouponFacts> coupons_;
  std::map<std::string, ItemTally> tallies_;
  std::map<std::string, DayAccount> days_;
  std::map<std::pair<std::string, std::string>, CodeRateAccount> codes_, exempt_;
  std::set<std::int64_t> coos_, ccfs_;
  std::string late_;
};

}  // namespace

std::int64_t ZFigures::ServicesValue() const {
  std::int64_t sum = 0;
  for (const auto& [code, amount] : totalisers)
    if (cotepe::IsServiceTotaliser(code)) sum += amount;
  return sum;
}

std::int64_t ZFigures::Totaliser(const std::string& code) const {
  std::int64_t sum = 0;
  for (const auto& [c, amount] : totalisers)
    if (c == code) sum += amount;
  return sum;
}

std::int64_t DayAccount::ZServices() const {
  std::int64_t sum = 0;
  for (const auto& z : zs) sum += z.ServicesValue();
  return sum;
}

std::int64_t CodeRateAccount::Iss() const {
  // The rate's leading digits; a field that is no number gives no tax.
  std::int64_t r = 0;
  for (std::size_t k = 0; k < rate.size() && rate[k] >= '0' && rate[k] <= '9'; ++k)
    r = r * 10 + (rate[k] - '0');
  // value × r in two parts, so that no product of a 15-digit value overflows.
  return value / 10000 * r + (value % 10000 * r + 5000) / 10000;
}

int Account::DaysWithDifference() const {
  return static_cast<int>(
      std::count_if(days.begin(), days.end(), [](const DayAccount& d) { return d.Difference(); }));
}

std::int64_t Account::DifferenceTotal() const {
  std::int64_t sum = 0;
  for (const auto& d : days) sum += d.Difference() < 0 ? -d.Difference() : d.Difference();
  return sum;
}

Account BuildAccount(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                     const std::string& im, std::chrono::year_month_day today) {
  Account account;
  account.im = im;
  account.batchFiles = batchPaths;
  AccountBuilder builder(account);
  builder.SetToday(today);
  builder.ReadCotepe(cotepePath);
  for (const auto& path : batchPaths) builder.ReadBatch(path);
  builder.Finish();
  return account;
}

std::string ReconciliationVerdict(const Account& account) {
  const int days = account.DaysWithDifference();
  if (days == 0) return "Conferido com as reduções Z: sem diferença";
  return "Diferença em " + std::to_string(days) + (days == 1 ? " dia" : " dias") + ": R$ " +
         ReaisText(account.DifferenceTotal()) + "; veja o relatório";
}

}  // namespace vizod
