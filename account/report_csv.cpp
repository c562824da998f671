#include "account/report_csv.h"

#include "account/report_text.h"

namespace vizod {

namespace {

// A text field quoted when it holds the separator, a quote or a line break.
std::string CsvText(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ZList(const DayAccount& day, std::string (*what)(const ZFigures&)) {
  std::string text;
  for (const auto& z : day.zs) {
    if (!text.empty()) text += ' ';
    text += what(z);
  }
  return text;
}

}  // namespace

std::string AccountCsv(const Account& a) {
  std::string out = "\xEF\xBB\xBF";
  out +=
      "Data;CRZ;COO;Venda bruta;Serviços na redução Z;Linhas RPS;Linhas canceladas;"
      "Valor no lote;Diferença\r\n";
  for (const DayAccount& d : a.days) {
    out += DayText(d.date) + ";" + CsvText(ZList(d, [](const ZFigures& z) { return z.crz; })) +
           ";" + CsvText(ZList(d, [](const ZFigures& z) { return z.coo; })) + ";";
    std::int64_t gross = 0;
    for (const auto& z : d.zs) gross += z.grossSales;
    out += (d.zs.empty() ? "" : DecimalCommaText(gross)) + ";" +
           (d.zs.empty() ? "" : DecimalCommaText(d.ZServices())) + ";" +
           std::to_string(d.rpsLines) + ";" + std::to_string(d.rpsCancelledLines) + ";" +
           DecimalCommaText(d.batchValue) + ";" + DecimalCommaText(d.Difference()) + "\r\n";
  }
  out += "Total;;;" + DecimalCommaText(a.zGross) + ";" + DecimalCommaText(a.zServices) + ";" +
         std::to_string(a.batchLines) + ";;" + DecimalCommaText(a.batchValue) + ";" +
         DecimalCommaText(a.batchValue - a.zServices) + "\r\n";
  out += "\r\n";
  out += "Código do serviço;Alíquota;Linhas RPS;Valor dos serviços;ISS\r\n";
  for (const auto* groups : {&a.codes, &a.exempt}) {
    for (const CodeRateAccount& c : *groups) {
      out += c.serviceCode + ";" + RateText(c.rate) + ";" + std::to_string(c.lines) + ";" +
             DecimalCommaText(c.value) + ";" + DecimalCommaText(c.Iss()) + "\r\n";
    }
  }
  return out;
}

}  // namespace vizod
