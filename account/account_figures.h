#pragma once

// The month's account: what the printer's own books (the Z reductions of the COTEPE file) say of
// each day, next to what the written RPS batch holds for it. All amounts are whole centavos.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vizod {

// One Z reduction (E12) with its partial totalisers (E13), as the printer recorded them.
struct ZFigures {
  std::string crz;              // E12 CRZ
  std::string coo;              // E12 COO
  std::string movementDate;     // E12 movement date, AAAAMMDD
  std::int64_t grossSales = 0;  // E12 gross daily sales
  bool issqnDiscount = false;   // E12 ISSQN discount flag
  // Code (E13 totaliser, trimmed) and amount (E13 amount), in file order.
  std::vector<std::pair<std::string, std::int64_t>> totalisers;
  // The ISSQN rate totalisers added up: taxed (xxSnnnn), exempt (ISn), not levied (NSn) and
  // substitution (FSn): the services the printer sold that day, net of discounts.
  std::int64_t ServicesValue() const;
  std::int64_t Totaliser(const std::string& code) const;  // 0 when not recorded
};

struct DayAccount {
  std::string date;                    // AAAAMMDD
  std::vector<ZFigures> zs;            // the day's Z reductions (by movement date); usually one
  std::int64_t coupons = 0;            // E14 issued that day
  std::int64_t rpsLines = 0;           // batch detail lines of that issue date
  std::int64_t rpsCancelledLines = 0;  // of which status C
  std::int64_t batchValue = 0;         // services value of the day's lines
  std::int64_t ZServices() const;
  // The batch against the printer's books: batch value less the Z's services value.
  std::int64_t Difference() const { return batchValue - ZServices(); }
};

// The batch's lines of one service code and rate (taxed, or exempt/not levied for rate 0000).
struct CodeRateAccount {
  std::string serviceCode;  // the RPS line's service code
  std::string rate;         // its rate, hundredths of a percent
  std::int64_t lines = 0;
  std::int64_t value = 0;
  // value × rate ÷ 10000 on the group's total, half a centavo and above rounded up.
  std::int64_t Iss() const;
};

// What the batch leaves out of the COTEPE file, by reason.
struct LeftOutReason {
  std::string reason;
  std::int64_t coupons = 0;
  std::int64_t items = 0;
  std::int64_t value = 0;  // the items' net totals (E15)
};

// A coupon with service lines whose buyer went out as "not informed" although a number was
// stated: its check digits fail.
struct BuyerNotInformed {
  std::string date, coo, ccf, number;
};

struct Account {
  // E01 and E02.
  std::string serial, brand, model, sequence, userName, cnpj;
  std::string periodStart, periodEnd;  // the batch header's
  std::string im;
  std::vector<std::string> batchFiles;
  std::string today;  // AAAAMMDD: the day of the run

  std::vector<DayAccount> days;        // every day with a Z, a coupon or an RPS line, in date order
  std::vector<CodeRateAccount> codes;  // rate other than 0000
  std::vector<CodeRateAccount> exempt;  // rate 0000
  std::int64_t batchLines = 0;          // detail lines read
  std::int64_t batchValue = 0;          // their values added up
  std::int64_t trailerLines = 0;        // what the trailers say, added up over the files
  std::int64_t trailerValue = 0;
  std::int64_t zServices = 0;  // the Z reductions' services value added up
  std::int64_t zGross = 0;

  std::vector<LeftOutReason> leftOut;
  std::vector<std::string> cooGaps, ccfGaps;  // "048301" or "048301 a 048305"
  std::vector<BuyerNotInformed> invalidBuyers;
  std::int64_t anonymousCoupons = 0;  // coupons with service lines and no buyer number
  // Lines whose issue date is more than 10 days before the day of the run.
  std::int64_t lateLines = 0;
  std::string lateUpTo;  // the latest issue date still on time is after this one, AAAAMMDD

  // Days whose difference is not zero, and those differences' absolute values added up.
  int DaysWithDifference() const;
  std::int64_t DifferenceTotal() const;
};

// Reads the COTEPE file and the batch files (in order) and puts the account together. `today`
// is the day of the run. Throws UserError (FileError) when a file cannot be read or a field that
// the account adds up is no number.
Account BuildAccount(const std::string& cotepePath, const std::vector<std::string>& batchPaths,
                     const std::string& im, std::chrono::year_month_day today);

// The verdict in one line: "Conferido com as reduções Z: sem diferença" or
// "Diferença em 2 dias: R$ 12,30; veja o relatório".
std::string ReconciliationVerdict(const Account& account);

}  // namespace vizod
