/*
 * Builds a Scenario, a fiscal printer's memory (mf) and its document memory (mfd), from text lines
 * whose fields are separated by '|'. ScenarioBuilder reads the text line by line and hands each
 * keyword to a handler that checks its fields and throws UserError naming the line. The handlers
 * share state: counters that number documents in issue order, the last issue stamp that keeps
 * documents in time order, the coupon open between "coupon" and "end", and the day's totals, which
 * each closed coupon adds to and each "z" line moves into a Z reduction. Documents need a
 * "current-user" line before them; the text needs exactly one "printer" line.
 */
#include "kvmfd/scenario.h"

#include <chrono>
#include <map>
#include <sstream>
#include <vector>

#include "base/errors.h"
#include "base/parse.h"
#include "base/text.h"

namespace kvmfd {

namespace {

struct Line {
  // Kept for error messages, which name the line of the text.
  int number = 0;
  std::string keyword;
  std::vector<std::string> fields;             // positional fields after the keyword
  std::map<std::string, std::string> options;  // name=value fields
  std::vector<std::string> flags;              // bare words among the options
};

[[noreturn]] void Fail(int line, const std::string& what) {
  // Every check in the parser ends here, so the whole parse stops at the first error.
  throw vizod::UserError("Cenário, linha " + std::to_string(line) + ": " + what);
}

using vizod::Trim;

// Positional fields come first; from the first field of the form name=value (or the first bare
// word that the keyword lists as a flag) on, fields are options.
Line SplitLine(int number, const std::string& text, std::size_t positional) {
  Line line;
  line.number = number;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    // With no '|' left, `bar` is npos and npos - start takes the rest of the text; a line with no
    // bar at all gives only the keyword.
    const auto bar = text.find('|', start);
    parts.push_back(Trim(text.substr(start, bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  line.keyword = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // The first `positional` parts are fields whatever they hold, an '=' included; only the parts
    // after them become options or flags.
    if (i <= positional) {
      line.fields.push_back(parts[i]);
      continue;
    }
    const auto equals = parts[i].find('=');
    // Whether a flag is allowed is RejectUnknown's check, not this one's.
    if (equals == std::string::npos)
      line.flags.push_back(parts[i]);
    else
      line.options[Trim(parts[i].substr(0, equals))] = Trim(parts[i].substr(equals + 1));
  }
  // Too few parts fail here; extra parts can never add fields, because they become flags or
  // options instead.
  if (line.fields.size() != positional)
    Fail(number, "\"" + line.keyword + "\" pede " + std::to_string(positional) + " campos");
  return line;
}

uint64_t ParseWhole(int line, const std::string& text, uint64_t max) {
  const auto value = vizod::ParseWholeNumber(text);
  if (!value) Fail(line, "número inválido '" + text + "'");
  // The check is made on the parsed value, so any leading zeros do not matter: "05" with max 59 is
  // accepted.
  if (*value > max) Fail(line, "número grande demais '" + text + "'");
  return *value;
}

// A decimal number with a comma or a point: its digits as a whole number and how many of them
// are decimals.
struct Fixed {
  uint64_t digits = 0;
  int decimals = 0;
};

Fixed ParseFixed(int line, const std::string& text, int maxDecimals) {
  // "12,5" gives digits 125 and 1 decimal; "12" gives 12 and 0 decimals; "12," and ",5" fail the
  // check below.
  const auto separator = text.find_first_of(",.");
  const std::string whole = text.substr(0, separator);
  const std::string fraction = separator == std::string::npos ? "" : text.substr(separator + 1);
  if (whole.empty() || static_cast<int>(fraction.size()) > maxDecimals ||
      (separator != std::string::npos && fraction.empty()))
    Fail(line, "valor inválido '" + text + "'");
  Fixed f;
  // Joining whole and fraction keeps the digits as one number, which is bounded by the limit on 15
  // digits.
  f.digits = ParseWhole(line, whole + fraction, 999999999999999ULL);
  f.decimals = static_cast<int>(fraction.size());
  return f;
}

uint64_t Pow10(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// An amount in reais as whole centavos.
uint64_t ParseAmount(int line, const std::string& text) {
  const Fixed f = ParseFixed(line, text, 2);
  // "5" gives 500, "5,5" gives 55 × 10 = 550 and "5,05" gives 505.
  return f.digits * Pow10(2 - f.decimals);
}

uint32_t ParseDate(int line, const std::string& text) {
  const auto date = vizod::ParseIsoDate(text);
  if (!date || date->year() < std::chrono::year(1900))
    Fail(line, "data inválida '" + text + "' (AAAA-MM-DD)");
  // Packed as the number YYYYMMDD, so comparing two packed dates compares them in time order.
  return static_cast<uint32_t>(static_cast<int>(date->year())) * 10000 +
         static_cast<unsigned>(date->month()) * 100 + static_cast<unsigned>(date->day());
}

uint32_t ParseTime(int line, const std::string& text) {
  // HH:MM:SS
  if (text.size() != 8 || text[2] != ':' || text[5] != ':')
    Fail(line, "hora inválida '" + text + "' (HH:MM:SS)");
  // Each part is bounded separately; 09:05:30 gives 90530.
  const auto h = ParseWhole(line, text.substr(0, 2), 23);
  const auto m = ParseWhole(line, text.substr(3, 2), 59);
  const auto s = ParseWhole(line, text.substr(6, 2), 59);
  return static_cast<uint32_t>(h * 10000 + m * 100 + s);
}

// "YYYY-MM-DD HH:MM:SS"
std::pair<uint32_t, uint32_t> ParseDateTime(int line, const std::string& text) {
  const auto blank = text.find(' ');
  if (blank == std::string::npos) Fail(line, "data e hora inválidas '" + text + "'");
  // Split at the first blank; the time is trimmed, so extra blanks before it are accepted.
  return {ParseDate(line, text.substr(0, blank)), ParseTime(line, Trim(text.substr(blank + 1)))};
}

std::string Option(const Line& line, const std::string& name, const std::string& fallback = "") {
  const auto it = line.options.find(name);
  // An option that is present but empty gives "", not the fallback.
  return it == line.options.end() ? fallback : it->second;
}

bool HasFlag(const Line& line, const std::string& name) {
  for (const auto& f : line.flags)
    if (f == name) return true;
  return false;
}

void RejectUnknown(const Line& line, std::initializer_list<const char*> options,
                   std::initializer_list<const char*> flags = {}) {
  // Every option must be in `options` and every bare flag in `flags`; "cancel" can be allowed as
  // both, and the two are checked apart.
  for (const auto& [name, value] : line.options) {
    bool known = false;
    for (const char* o : options) known = known || name == o;
    if (!known) Fail(line.number, "opção desconhecida '" + name + "'");
  }
  for (const auto& f : line.flags) {
    bool known = false;
    for (const char* o : flags) known = known || f == o;
    if (!known) Fail(line.number, "campo a mais '" + f + "'");
  }
}

bool IsDigitsText(const std::string& s) {
  // An empty string passes, so an absent CNPJ or buyer number is accepted.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The amounts a Z reduction adds up since the previous one.
struct DayTotals {
  // The sum of the items' values before cancellations, discounts and surcharges; totalisers maps a
  // code to its amount.
  uint64_t gross = 0;
  std::map<std::string, uint64_t> totalisers;
  void Add(const std::string& code, uint64_t amount) {
    // A zero amount creates no entry, so a Z lists only totalisers that moved.
    if (amount > 0) totalisers[code] += amount;
  }
};

class ScenarioBuilder {
 public:
  // Build moves scenario_ out, so each builder parses one text only.
  Scenario Build(const std::string& text) {
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
      // Blank and comment lines are counted too, so the numbers in messages match the text.
      ++number;
      const std::string trimmed = Trim(raw);
      if (trimmed.empty() || trimmed[0] == '#') continue;
      Handle(number, trimmed);
    }
    // These checks run at the end of the text and report its last line.
    if (coupon_) Fail(number, "cupom sem \"end\"");
    if (!havePrinter_) Fail(number, "falta a linha \"printer\"");
    if (!haveCurrentUser_) Fail(number, "falta a linha \"current-user\"");
    return std::move(scenario_);
  }

 private:
  void Handle(int number, const std::string& text) {
    // The keyword is read before SplitLine so that a line in the wrong place fails for that reason
    // before its fields are checked.
    const std::string keyword = Trim(text.substr(0, text.find('|')));
    if (coupon_ && keyword != "item" && keyword != "discount" && keyword != "surcharge" &&
        keyword != "payment" && keyword != "cancel" && keyword != "end")
      Fail(number, "\"" + keyword + "\" dentro de um cupom (falta \"end\"?)");
    if (!coupon_ && (keyword == "item" || keyword == "discount" || keyword == "surcharge" ||
                     keyword == "payment" || keyword == "cancel" || keyword == "end"))
      Fail(number, "\"" + keyword + "\" fora de um cupom");
    // The last argument is how many positional fields each keyword takes.
    if (keyword == "printer") return Printer(SplitLine(number, text, 0));
    if (keyword == "user") return AddUser(SplitLine(number, text, 1));
    if (keyword == "current-user") return CurrentUser(SplitLine(number, text, 1));
    if (keyword == "counters") return Counters(SplitLine(number, text, 0));
    if (keyword == "coupon") return OpenCoupon(SplitLine(number, text, 1));
    if (keyword == "item") return AddItem(SplitLine(number, text, 6));
    if (keyword == "discount") return Adjustment(SplitLine(number, text, 1), true);
    if (keyword == "surcharge") return Adjustment(SplitLine(number, text, 1), false);
    if (keyword == "payment") return AddPayment(SplitLine(number, text, 2));
    if (keyword == "cancel") return CancelCoupon(SplitLine(number, text, 0));
    if (keyword == "end") return CloseCoupon(SplitLine(number, text, 0));
    if (keyword == "z") return ZReport(SplitLine(number, text, 2));
    if (keyword == "document") return Other(SplitLine(number, text, 2));
    Fail(number, "linha desconhecida \"" + keyword + "\"");
  }

  void Printer(const Line& l) {
    RejectUnknown(l, {"serial", "mfd", "brand", "model", "firmware", "firmware-date",
                      "firmware-time", "sequence", "mf-letter", "type", "issqn-discount"});
    // Checked after RejectUnknown, so an unknown option on a second "printer" line is reported
    // first.
    if (havePrinter_) Fail(l.number, "segunda linha \"printer\"");
    havePrinter_ = true;
    auto& id = scenario_.mf.id;
    id.serial = Option(l, "serial");
    if (id.serial.empty() || id.serial.size() > 20) Fail(l.number, "serial de 1 a 20 caracteres");
    id.mfdSerial = Option(l, "mfd");
    id.brand = Option(l, "brand");
    id.model = Option(l, "model");
    id.firmware = Option(l, "firmware");
    id.ecfType = Option(l, "type", "ECF-IF");
    id.mfLetter = Option(l, "mf-letter");
    if (l.options.count("firmware-date"))
      id.firmwareDate = ParseDate(l.number, Option(l, "firmware-date"));
    if (l.options.count("firmware-time"))
      id.firmwareTime = ParseTime(l.number, Option(l, "firmware-time"));
    id.sequence = static_cast<uint16_t>(ParseWhole(l.number, Option(l, "sequence", "1"), 999));
    const std::string discount = Option(l, "issqn-discount", "yes");
    if (discount != "yes" && discount != "no") Fail(l.number, "issqn-discount=yes ou no");
    issqnDiscount_ = discount == "yes";
    // The document memory carries the same identity as the fiscal memory.
    scenario_.mfd.serial = id.serial;
    scenario_.mfd.mfdSerial = id.mfdSerial;
    scenario_.mfd.model = id.model;
  }

  void AddUser(const Line& l) {
    RejectUnknown(l, {"cnpj", "ie", "im", "name", "address", "registered", "cro", "gt"});
    User u;
    u.number = static_cast<uint16_t>(ParseWhole(l.number, l.fields[0], 99));
    if (u.number == 0) Fail(l.number, "usuários são numerados a partir de 1");
    // Users are found by number, so a repeated number would leave the second user unreachable.
    if (scenario_.mf.FindUser(u.number)) Fail(l.number, "usuário repetido");
    u.cnpj = Option(l, "cnpj");
    if (!IsDigitsText(u.cnpj) || u.cnpj.size() > 14) Fail(l.number, "CNPJ: até 14 dígitos");
    u.ie = Option(l, "ie");
    u.im = Option(l, "im");
    u.name = Option(l, "name");
    u.address = Option(l, "address");
    if (l.options.count("registered")) {
      const auto [date, time] = ParseDateTime(l.number, Option(l, "registered"));
      u.registrationDate = date;
      u.registrationTime = time;
    }
    // The user's CRO defaults to 1 and its grand total (gt) to zero centavos.
    u.cro = static_cast<uint32_t>(ParseWhole(l.number, Option(l, "cro", "1"), 999999));
    u.grandTotal = ParseAmount(l.number, Option(l, "gt", "0"));
    scenario_.mf.users.push_back(u);
  }

  void CurrentUser(const Line& l) {
    RejectUnknown(l, {});
    const auto n = static_cast<uint16_t>(ParseWhole(l.number, l.fields[0], 99));
    // The user must have been declared earlier; the line may appear more than once, and later
    // documents take the latest user.
    if (!scenario_.mf.FindUser(n)) Fail(l.number, "usuário não cadastrado");
    scenario_.mf.currentUser = n;
    haveCurrentUser_ = true;
  }

  void Counters(const Line& l) {
    RejectUnknown(l, {"coo", "ccf", "crz", "cro", "gnf", "grg", "cdc"});
    auto set = [&](const char* name, uint32_t& counter, uint64_t max) {
      // Each option sets the next number its counter gives; a counter not named keeps its value.
      if (l.options.count(name))
        counter = static_cast<uint32_t>(ParseWhole(l.number, Option(l, name), max));
    };
    set("coo", coo_, 999999);
    set("ccf", ccf_, 999999);
    set("crz", crz_, 999999);
    set("cro", cro_, 999999);
    set("gnf", gnf_, 999999);
    set("grg", grg_, 999999);
    set("cdc", cdc_, 9999);
  }

  uint16_t DocumentUser(int line) const {
    if (!haveCurrentUser_) Fail(line, "documento antes de \"current-user\"");
    return scenario_.mf.currentUser;
  }

  // A document's date and time of issue. Documents are issued in time order; a scenario that goes
  // back in time is a typing mistake.
  template <typename Document>
  void StampIssue(int line, const std::string& text, Document& document) {
    // The stamp is the date × 1000000 + time, so it orders first by date and then by time; an
    // equal stamp passes because only an earlier one fails.
    const auto [date, time] = ParseDateTime(line, text);
    const uint64_t stamp = static_cast<uint64_t>(date) * 1000000 + time;
    if (stamp < lastStamp_) Fail(line, "documento anterior ao documento precedente");
    lastStamp_ = stamp;
    document.date = date;
    document.time = time;
  }

  uint32_t Next(int line, uint32_t& counter, uint32_t max, const char* name) {
    // Gives the current value and then advances: with coo_ at 999999, the call gives 999999 and
    // leaves 1000000, and the next call fails.
    if (counter > max) Fail(line, std::string("contador ") + name + " esgotado");
    return counter++;
  }

  void OpenCoupon(const Line& l) {
    RejectUnknown(l, {"buyer", "buyer-name"});
    Coupon c;
    c.user = DocumentUser(l.number);
    // The coupon takes its stamp when it opens; COO and CCF are only assigned when it closes.
    StampIssue(l.number, l.fields[0], c);
    c.buyerNumber = Option(l, "buyer");
    if (!IsDigitsText(c.buyerNumber) || c.buyerNumber.size() > 14)
      Fail(l.number, "CPF/CNPJ do comprador: até 14 dígitos, sem pontuação");
    c.buyerName = Option(l, "buyer-name");
    coupon_ = c;
    couponLine_ = l.number;
    // Each coupon may have one discount and one surcharge of its own.
    discountSeen_ = surchargeSeen_ = false;
  }

  // item | code | description | quantity | unit | unit price | totaliser [| discount=]
  //      [| surcharge=] [| cancel | cancel=QUANTITY] [| round]
  void AddItem(const Line& l) {
    RejectUnknown(l, {"discount", "surcharge", "cancel"}, {"cancel", "round"});
    CouponItem i;
    // Items are numbered by their position in the coupon, starting at 1.
    i.number = static_cast<uint16_t>(coupon_->items.size() + 1);
    if (i.number > 999) Fail(l.number, "mais de 999 itens");
    i.code = l.fields[0];
    i.description = l.fields[1];
    if (i.code.empty() || i.code.size() > 14) Fail(l.number, "código de 1 a 14 caracteres");
    const Fixed quantity = ParseFixed(l.number, l.fields[2], 3);
    const Fixed price = ParseFixed(l.number, l.fields[4], 3);
    i.quantity = static_cast<uint32_t>(quantity.digits);
    i.quantityDecimals = static_cast<uint8_t>(quantity.decimals);
    i.unit = l.fields[3];
    // The price keeps at least 2 decimals: "2,5" is 25 with 1 decimal and becomes 250 with 2;
    // "1,999" stays 1999 with 3.
    i.priceDecimals = static_cast<uint8_t>(price.decimals < 2 ? 2 : price.decimals);
    i.unitPrice = price.digits * Pow10(i.priceDecimals - price.decimals);
    i.totaliser = l.fields[5];
    // The digits are checked here rather than the cast quantity.
    if (i.quantity == 0 || quantity.digits > 9999999 || i.unitPrice > 99999999)
      Fail(l.number, "quantidade ou preço fora da faixa");
    if (i.totaliser.empty() || i.totaliser.size() > 7)
      Fail(l.number, "totalizador de 1 a 7 caracteres");
    i.rounding = HasFlag(l, "round") ? 'A' : 'T';
    i.discount = ParseAmount(l.number, Option(l, "discount", "0"));
    i.surcharge = ParseAmount(l.number, Option(l, "surcharge", "0"));

    // gross is the value of the whole quantity, whatever is cancelled; the day's gross sales add
    // it.
    const uint64_t gross = Value(i.quantity, i);
    uint64_t kept = gross;
    if (HasFlag(l, "cancel")) {
      i.cancel = 'S';
      i.cancelledQuantity = i.quantity;
      i.cancelledAmount = gross;
    } else if (l.options.count("cancel")) {
      // A partial cancel may not have more decimals than the quantity. For quantity "2,5" (25, 1
      // decimal), "cancel=1" is scaled to 1 × 10 = 10.
      const Fixed cancelled = ParseFixed(l.number, Option(l, "cancel"), i.quantityDecimals);
      const uint64_t cq = cancelled.digits * Pow10(i.quantityDecimals - cancelled.decimals);
      // A partial cancel lies strictly between 0 and the quantity; cancelling the whole quantity
      // takes the bare "cancel" flag.
      if (cq == 0 || cq >= i.quantity)
        Fail(l.number, "cancelamento parcial: entre 0 e a quantidade");
      i.cancel = 'P';
      i.cancelledQuantity = static_cast<uint32_t>(cq);
      kept = Value(i.quantity - i.cancelledQuantity, i);
      // The cancelled amount is the difference, so any rounding falls on the part that is kept.
      i.cancelledAmount = gross - kept;
    }
    // The item discount is bounded by the value that remains after a partial cancel.
    if (i.discount > kept) Fail(l.number, "desconto maior que o valor do item");
    if (i.discount > 99999999 || i.surcharge > 99999999)
      Fail(l.number, "desconto ou acréscimo fora da faixa");
    i.netTotal = kept - i.discount + i.surcharge;
    coupon_->items.push_back(i);
    // Indexed like coupon_->items; AddToDay reads it by the same index.
    itemGross_.push_back(gross);
  }

  // quantity × unit price in centavos, truncated or rounded as the item says.
  static uint64_t Value(uint64_t quantity, const CouponItem& i) {
    const uint64_t product = quantity * i.unitPrice;
    // The divisor turns the product into centavos. Quantity 2,5 (25, 1 decimal) × price 2,50 (250,
    // 2 decimals) gives 6250 / 10 = 625 centavos. Quantity 0,125 × 1,00 gives 12500 / 1000: 12
    // when truncated, 13 when rounded.
    const uint64_t divisor = Pow10(i.quantityDecimals + i.priceDecimals - 2);
    return i.rounding == 'A' ? (product + divisor / 2) / divisor : product / divisor;
  }

  // discount | 5,00  or  discount | 10%   (likewise surcharge)
  void Adjustment(const Line& l, bool isDiscount) {
    // order records which adjustment came first: 'D' for the discount, 'A' for the surcharge.
    RejectUnknown(l, {});
    bool& seen = isDiscount ? discountSeen_ : surchargeSeen_;
    if (seen) Fail(l.number, "segundo desconto ou acréscimo no cupom");
    seen = true;
    if (isDiscount && !surchargeSeen_) coupon_->order = 'D';
    if (!isDiscount && !discountSeen_) coupon_->order = 'A';
    std::string text = l.fields[0];
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) text = Trim(text.substr(0, text.size() - 1));
    const uint64_t amount = ParseAmount(l.number, text);
    // A percentage is kept in hundredths, as amounts are: "10%" gives 1000, and 100% is 10000.
    if (percent && amount > 10000) Fail(l.number, "percentual acima de 100%");
    (isDiscount ? coupon_->discount : coupon_->surcharge) = amount;
    (isDiscount ? coupon_->discountType : coupon_->surchargeType) = percent ? 'P' : 'V';
  }

  void AddPayment(const Line& l) {
    RejectUnknown(l, {});
    Payment p;
    p.means = l.fields[0];
    // Payments may be more than the total; CloseCoupon only refuses less.
    p.amount = ParseAmount(l.number, l.fields[1]);
    coupon_->payments.push_back(p);
  }

  void CancelCoupon(const Line& l) {
    RejectUnknown(l, {});
    // A cancelled coupon still needs "end", and it is still numbered and counted when it closes.
    coupon_->cancelled = true;
  }

  static uint64_t Applied(uint64_t amount, char type, uint64_t subtotal) {
    // A percentage in hundredths of the subtotal, truncated: 10% (1000) of 5000 centavos gives
    // 500.
    return type == 'P' ? subtotal * amount / 10000 : amount;
  }

  void CloseCoupon(const Line& l) {
    RejectUnknown(l, {});
    Coupon& c = *coupon_;
    // Errors found at closing name the coupon's opening line.
    if (c.items.empty()) Fail(couponLine_, "cupom sem itens");
    // A partly cancelled item adds its netTotal, which already excludes the cancelled part.
    for (const auto& i : c.items)
      if (i.cancel != 'S') c.subtotal += i.netTotal;
    // A printer refuses to total a coupon with nothing left to sell.
    if (c.subtotal == 0 && !c.cancelled) Fail(couponLine_, "cupom com subtotal zero");
    const uint64_t discount = Applied(c.discount, c.discountType, c.subtotal);
    const uint64_t surcharge = Applied(c.surcharge, c.surchargeType, c.subtotal);
    if (discount > c.subtotal) Fail(couponLine_, "desconto maior que o subtotal");
    c.netTotal = c.subtotal - discount + surcharge;
    // With no payment line, the coupon is paid in full with "Dinheiro".
    if (c.payments.empty()) c.payments.push_back(Payment{"Dinheiro", c.netTotal, 'N', 0});
    uint64_t paid = 0;
    for (const auto& p : c.payments) paid += p.amount;
    if (paid < c.netTotal) Fail(couponLine_, "pagamentos abaixo do total do cupom");
    // A cancelled coupon records its surcharge as cancelled, and each payment as reversed in full.
    if (c.cancelled) {
      c.cancelledSurcharge = surcharge;
      for (auto& p : c.payments) {
        p.reversal = 'S';
        p.reversedAmount = p.amount;
      }
    }
    // Counters advance only when a coupon closes, so a coupon that fails to close takes no number.
    c.coo = Next(l.number, coo_, 999999, "COO");
    c.ccf = Next(l.number, ccf_, 999999, "CCF");
    // This must come before itemGross_ is cleared, because AddToDay reads it.
    AddToDay(c, discount, surcharge);
    // c refers into coupon_, so it is moved out before the optional is reset.
    scenario_.mfd.documents.emplace_back(std::in_place_type<Coupon>, std::move(c));
    coupon_.reset();
    itemGross_.clear();
  }

  void AddToDay(const Coupon& c, uint64_t discount, uint64_t surcharge) {
    // The coupon's own adjustment counts as a service one only if every item, cancelled or not,
    // has a service totaliser.
    bool onlyServices = true;
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      const auto& i = c.items[k];
      const bool service = IsServiceTotaliser(i.totaliser);
      onlyServices = onlyServices && service;
      // Gross sales take every item, even cancelled ones.
      day_.gross += itemGross_[k];
      const std::string kind = service ? "S" : "T";
      // When the coupon is cancelled or the item fully cancelled, the item's net goes to Can-S or
      // Can-T and nothing else is counted for it.
      if (c.cancelled || i.cancel == 'S') {
        day_.Add("Can-" + kind, i.netTotal);
        continue;
      }
      day_.Add(i.totaliser, i.netTotal);
      day_.Add("Can-" + kind, i.cancelledAmount);
      day_.Add("D" + kind, i.discount);
      day_.Add("A" + kind, i.surcharge);
    }
    // A cancelled coupon's own discount and surcharge never reach the day's totals.
    if (!c.cancelled) {
      day_.Add(onlyServices ? "DS" : "DT", discount);
      day_.Add(onlyServices ? "AS" : "AT", surcharge);
    }
  }

  // z | movement date | issue date and time
  void ZReport(const Line& l) {
    RejectUnknown(l, {});
    ZReduction z;
    z.user = DocumentUser(l.number);
    // The movement date is its own field, apart from the stamp of issue.
    z.movementDate = ParseDate(l.number, l.fields[0]);
    StampIssue(l.number, l.fields[1], z);
    z.crz = Next(l.number, crz_, 999999, "CRZ");
    z.coo = Next(l.number, coo_, 999999, "COO");
    // CRO is recorded as it stands and is not advanced.
    z.cro = cro_;
    z.grossSales = day_.gross;
    z.issqnDiscount = issqnDiscount_;
    // The totalisers come out in the map's key order.
    for (const auto& [code, amount] : day_.totalisers) z.totalisers.push_back({code, amount});
    // Totals restart empty for the next movement day.
    day_ = {};
    scenario_.mfd.documents.emplace_back(std::in_place_type<ZReduction>, std::move(z));
  }

  // document | symbol | date and time
  void Other(const Line& l) {
    RejectUnknown(l, {});
    OtherDocument d;
    d.user = DocumentUser(l.number);
    d.symbol = l.fields[0];
    // Other symbols fail; each document takes a COO and a GNF, RG a GRG as well, and CC a CDC.
    static const char* const kSymbols[] = {"MF", "LX", "CM", "RV", "CC", "CN", "NC", "RG"};
    bool known = false;
    for (const char* s : kSymbols) known = known || d.symbol == s;
    if (!known) Fail(l.number, "documento desconhecido '" + d.symbol + "'");
    StampIssue(l.number, l.fields[1], d);
    d.coo = Next(l.number, coo_, 999999, "COO");
    d.gnf = Next(l.number, gnf_, 999999, "GNF");
    if (d.symbol == "RG") d.grg = Next(l.number, grg_, 999999, "GRG");
    if (d.symbol == "CC") d.cdc = Next(l.number, cdc_, 9999, "CDC");
    // The number the next Z reduction will take, since Next leaves crz_ one past the last Z.
    d.crz = crz_;
    scenario_.mfd.documents.emplace_back(std::in_place_type<OtherDocument>, std::move(d));
  }

  Scenario scenario_;
  bool havePrinter_ = false, haveCurrentUser_ = false, issqnDiscount_ = true;
  // Each counter holds the next number to issue; all start at 1 unless a "counters" line sets
  // them.
  uint32_t coo_ = 1, ccf_ = 1, crz_ = 1, cro_ = 1, gnf_ = 1, grg_ = 1, cdc_ = 1;
  // Zero lets the first document have any stamp.
  uint64_t lastStamp_ = 0;
  // Set between "coupon" and "end"; Handle uses it to allow coupon lines only inside a coupon.
  std::optional<Coupon> coupon_;
  int couponLine_ = 0;
  bool discountSeen_ = false, surchargeSeen_ = false;
  std::vector<uint64_t> itemGross_;
  DayTotals day_;
};

}  // namespace

Scenario ParseScenario(const std::string& text) {
  // A fresh builder for each call, so no state carries over between texts.
  return ScenarioBuilder().Build(text);
}

}  // namespace kvmfd
