/*
 * Formats the account's figures for a Brazilian reader. Amounts in centavos all go through one
 * shared digit builder, with or without thousands points. Days, rates, CNPJs and months are
 * reshaped only when the text has exactly the expected number of ASCII digits; any other text
 * comes back unchanged. HtmlEscaped replaces the five characters that matter in HTML text and
 * attribute values.
 */
#include "account/report_text.h"

namespace vizod {

namespace {

std::string Magnitude(std::int64_t centavos, bool thousands) {
  const bool negative = centavos < 0;
  // Adding one before negating and one after keeps INT64_MIN from overflowing: -5 becomes 4, then
  // 5.
  const std::uint64_t value = negative ? static_cast<std::uint64_t>(-(centavos + 1)) + 1
                                       : static_cast<std::uint64_t>(centavos);
  const std::string digits = std::to_string(value / 100);
  std::string whole;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A point goes before each group of three digits counted from the right: "1234567" gives
    // "1.234.567".
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) whole += '.';
    whole += digits[i];
  }
  const unsigned cents = static_cast<unsigned>(value % 100);
  std::string text;
  if (negative) text += '-';
  text += whole;
  text += ',';
  // Cents always take two digits: 5 gives "05".
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string ReaisText(std::int64_t centavos) {
  return Magnitude(centavos, true);
}

std::string DecimalCommaText(std::int64_t centavos) {
  return Magnitude(centavos, false);
}

std::string DayText(std::string_view d) {
  if (d.size() != 8 || !AllDigits(d)) return std::string(d);
  return std::string(d.substr(6, 2)) + "/" + std::string(d.substr(4, 2)) + "/" +
         std::string(d.substr(0, 4));
}

std::string RateText(std::string_view r) {
  if (r.size() != 4 || !AllDigits(r)) return std::string(r);
  std::string whole(r.substr(0, 2));
  // Only one leading zero is dropped: "0500" gives "5,00%", and "1250" gives "12,50%".
  if (whole[0] == '0') whole.erase(0, 1);
  return whole + "," + std::string(r.substr(2, 2)) + "%";
}

std::string CnpjText(std::string_view d) {
  if (d.size() != 14 || !AllDigits(d)) return std::string(d);
  return std::string(d.substr(0, 2)) + "." + std::string(d.substr(2, 3)) + "." +
         std::string(d.substr(5, 3)) + "/" + std::string(d.substr(8, 4)) + "-" +
         std::string(d.substr(12, 2));
}

std::string MonthText(std::string_view m) {
  static const char* const kNames[] = {"janeiro",  "fevereiro", "março",    "abril",
                                       "maio",     "junho",     "julho",    "agosto",
                                       "setembro", "outubro",   "novembro", "dezembro"};
  if (m.size() != 6 || !AllDigits(m)) return std::string(m);
  const int month = (m[4] - '0') * 10 + (m[5] - '0');
  // A month outside 1..12, such as "202613", comes back unchanged.
  if (month < 1 || month > 12) return std::string(m);
  return std::string(kNames[month - 1]) + " de " + std::string(m.substr(0, 4));
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace vizod
