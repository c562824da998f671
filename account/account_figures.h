#pragma once

// The period's account: what the printer's own books (the Z reductions of the COTEPE files) say,
// next to what the coupons they closed and the written RPS batches hold. A coupon belongs to the
// Z reduction that closed it, whatever its clock date, so a movement that runs past midnight
// pairs as the printer booked it. All amounts are whole centavos.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vizod {

// What the coupons a Z reduction closed add up to, booked as the printer books them: each item
// not cancelled in its rate totaliser at its net total less its share of the coupon's discount,
// cancelled ones at everything registered for them, the coupon's surcharge apart.
struct Booked {
  std::int64_t services = 0;           // ISSQN rate totalisers (xxSnnnn, ISn, NSn, FSn)
  std::int64_t goods = 0;              // ICMS rate totalisers (xxTnnnn, Fn, In, Nn)
  std::int64_t cancelledServices = 0;  // Can-S
  std::int64_t cancelledGoods = 0;     // Can-T
  std::int64_t serviceDiscounts = 0;   // DS
  std::int64_t goodsDiscounts = 0;     // DT
  std::int64_t serviceSurcharges = 0;  // AS
  std::int64_t goodsSurcharges = 0;    // AT
  // Of the service discounts, the coupon discounts' shares spread over service items, and the
  // centavos of coupons of services alone that no share takes: the printer books them on the
  // last service item, which the RPS lines do not.
  std::int64_t serviceShares = 0;
  std::int64_t unspread = 0;
  std::int64_t unspreadCoupons = 0;
  void Add(const Booked& other);
};

// One Z reduction (E12) with its partial totalisers (E13) and what it closed.
struct ZAccount {
  std::string serial;           // the printer's (E12)
  std::string crz;              // E12
  std::string coo;              // E12
  std::string cro;              // E12
  std::string movementDate;     // E12, AAAAMMDD
  std::string issueDate;        // E12
  std::string issueTime;        // E12, HHMMSS
  std::int64_t grossSales = 0;  // E12
  bool issqnDiscount = false;   // E12
  // Code (E13 totaliser, trimmed) and amount (E13 amount), in file order.
  std::vector<std::pair<std::string, std::int64_t>> totalisers;

  // The coupons it closed that the file holds: their first and last COO, how many.
  std::string firstCoo, lastCoo;
  std::int64_t coupons = 0;
  // The batch's lines of those coupons.
  std::int64_t rpsLines = 0, rpsCancelledLines = 0, batchValue = 0;
  Booked booked;
  // COOs of the documents it closed that the file lacks ("001234 a 001236"): issued after the
  // period's last day, they are outside the file, and so the Z's services outside the batch.
  std::string outsideCoos;
  bool Edge() const { return !outsideCoos.empty(); }

  // The ISSQN rate totalisers added up: taxed (xxSnnnn), exempt (ISn), not levied (NSn) and
  // substitution (FSn): the services the printer sold, net of discounts.
  std::int64_t ServicesValue() const;
  // The ICMS rate totalisers added up: goods sold, net of discounts.
  std::int64_t GoodsValue() const;
  std::int64_t Totaliser(const std::string& code) const;  // 0 when not recorded
  std::int64_t TotalisersSum() const;
  // The batch against the printer's books: batch value less the Z's services value. Zero for a
  // Z that closed documents outside the period, whose gap is an edge item instead.
  std::int64_t Difference() const { return Edge() ? 0 : batchValue - ServicesValue(); }
  std::int64_t RawDifference() const { return batchValue - ServicesValue(); }
  // The likely cause of a difference in one sentence; empty when there is none.
  std::string LikelyCause(bool batchTookDiscounts) const;
};

// The batch's lines of one service code and rate (taxed, or exempt/not levied/substitution for
// rate 0000), and their ISS note by note.
struct CodeRateAccount {
  std::string serviceCode;  // RPS
  std::string rate;         // RPS, hundredths of a percent
  // For rate 0000, what the item's totaliser says: "Isento", "Não tributado", "Substituição
  // tributária".
  std::string kind;
  std::int64_t lines = 0;
  std::int64_t value = 0;
  std::int64_t iss = 0;           // each line's value × rate ÷ 10000, half a centavo up, added up
  std::int64_t issTruncated = 0;  // the same with each line's tax truncated
  void AddLine(std::int64_t lineValue);
};

// A line of what the batch leaves out of the COTEPE files.
struct LeftOutReason {
  std::string reason;
  std::int64_t coupons = 0;
  std::int64_t items = 0;
  std::int64_t value = 0;
};

// Documents of the period whose books are outside it, or the other way round: named, not counted
// as differences.
struct EdgeItem {
  std::string text;
  std::int64_t value = 0;  // the batch's value at stake (positive: in the batch, not in a Z)
};

// A coupon with service lines whose buyer went out as "not informed" although a number was
// stated: its check digits fail.
struct BuyerNotInformed {
  std::string date, coo, ccf, number;
};

// One printer of the account (an E01 record).
struct PrinterAccount {
  std::string serial, brand, model, sequence;
  std::string userName, cnpj;  // E02
  std::vector<ZAccount> zs;    // by COO
  std::int64_t batchLines = 0, batchValue = 0;
  std::int64_t zServices = 0, zGross = 0;
  std::int64_t Difference() const;
};

// The figures of one month of the period (AAAAMM): the Z reductions' totalisers and the batch's
// lines by code and rate.
struct MonthAccount {
  std::string month;
  std::map<std::string, std::int64_t> totalisers;  // by code, over the month's Z reductions
  std::vector<CodeRateAccount> codes, exempt;
  std::int64_t zServices = 0, batchValue = 0;
};

struct Account {
  std::vector<PrinterAccount> printers;
  std::string periodStart, periodEnd;  // the batch header's
  std::string im;
  std::vector<std::string> batchFiles;
  std::string today;  // AAAAMMDD: the day of the run

  std::vector<CodeRateAccount> codes;   // rate other than 0000
  std::vector<CodeRateAccount> exempt;  // rate 0000
  std::vector<MonthAccount> months;     // in order; more than one when the period spans months
  std::map<std::string, std::int64_t> totalisers;  // by code, over every Z reduction
  Booked booked;                                   // over every Z reduction
  std::int64_t batchLines = 0;                     // detail lines read
  std::int64_t batchValue = 0;                     // their values added up
  std::int64_t trailerLines = 0;                   // what the trailers say, added up over the files
  std::int64_t trailerValue = 0;
  std::int64_t zServices = 0;  // the Z reductions' services value added up
  std::int64_t zGross = 0;
  // Whether any batch line took a discount share off its value: the batch was made with the
  // printer's discounts.
  bool batchTookDiscounts = false;

  std::vector<EdgeItem> edges;
  // Lines of the batch whose coupon none of the COTEPE files holds: a difference of their own.
  std::int64_t unpairedLines = 0, unpairedValue = 0;
  std::vector<LeftOutReason> leftOut;
  std::vector<std::string> cooGaps, ccfGaps;  // "048301" or "048301 a 048305"
  std::vector<BuyerNotInformed> invalidBuyers;
  std::int64_t anonymousCoupons = 0;  // coupons with service lines and no buyer number
  // Lines whose issue date is more than 10 days before the day of the run.
  std::int64_t lateLines = 0;
  std::string lateUpTo;  // the latest issue date still on time is after this one, AAAAMMDD

  // Every Z reduction of every printer, with the printer's index.
  std::vector<std::pair<std::size_t, const ZAccount*>> AllZs() const;
  // Z reductions whose difference is not zero; the period's net difference (what the batch holds
  // beyond the Z reductions, unpaired lines included); those differences' absolute values.
  int DaysWithDifference() const;
  std::int64_t NetDifference() const;
  std::int64_t AbsoluteDifference() const;
  std::int64_t IssTotal() const;
  std::int64_t IssTruncatedTotal() const;
};

// Reads the COTEPE files (one per printer) and the batch files (in order) and puts the account
// together. `today` is the day of the run. Throws UserError (FileError) when a file cannot be
// read or a field that the account adds up is no number.
Account BuildAccount(const std::vector<std::string>& cotepePaths,
                     const std::vector<std::string>& batchPaths, const std::string& im,
                     std::chrono::year_month_day today);
Account BuildAccount(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                     const std::string& im, std::chrono::year_month_day today);

// The verdict in one line: "Conferido com as reduções Z: sem diferença", or the net difference
// with each Z's day, amount and direction.
std::string ReconciliationVerdict(const Account& account);

}  // namespace vizod
