/*
 * Turns an Account into spreadsheet text. One Csv buffer collects rows, and AccountCsv fills it
 * with four tables in a fixed order: per Z reduction, per service code and rate, per totaliser,
 * and left out of the batch, with an empty line between tables. The totaliser codes are read once
 * from the account's map, in key order, and handed to both the per-day and the per-totaliser
 * tables, so the per-day code columns come in the same order as the per-totaliser rows. Cells come
 * from small helpers: amounts with a decimal comma, unquoted; text and codes quoted when needed,
 * and led by an invisible word joiner where a spreadsheet would read them as numbers or formulas.
 * Csv::Row quotes nothing itself, so each text cell must pass through one of these helpers first.
 */
#include "account/report_csv.h"

#include <set>

#include "account/report_text.h"
#include "base/text.h"

namespace vizod {

namespace {

// U+2060 WORD JOINER: invisible, and no spreadsheet reads a field that starts with it as a
// number, a date or a formula. Codes and counters keep their leading zeros with it, and a text
// of the printer's that starts like a formula stays text.
constexpr std::string_view kKeepAsText = "\xE2\x81\xA0";

// A text field quoted when it holds the separator, a quote or a line break.
std::string Quoted(const std::string& text) {
  // Text with none of these characters goes out as it is. Otherwise the whole field is wrapped in
  // quotes and each quote inside is doubled, so a"b;c becomes "a""b;c".
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A text cell; one that a spreadsheet would run as a formula is kept as text.
std::string CsvText(const std::string& text) {
  // A first character of =, +, -, @, tab or carriage return makes a spreadsheet treat the cell as
  // a formula, so the joiner goes in front. Quoted still runs afterwards, so a text starting with
  // = that also holds a ; gets both the joiner and the quotes. An empty text stays empty.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    return Quoted(std::string(kKeepAsText) + text);
  return Quoted(text);
}

// Digits that must stay as written (a service code, a counter).
std::string CsvCode(const std::string& text) {
  // An empty code stays an empty cell, with no joiner. Any other code gets the joiner whatever its
  // first character, so 001234 keeps its leading zeros.
  if (text.empty()) return text;
  return Quoted(std::string(kKeepAsText) + text);
}

// Amounts are never quoted, since the decimal comma is not the field separator.
std::string Amount(std::int64_t centavos) {
  return DecimalCommaText(centavos);
}

// Accumulates the whole file in memory, and every row ends in CR LF.
class Csv {
 public:
  // Starts the text with the UTF-8 byte order mark that the header promises, so a spreadsheet
  // reads the accented headings as UTF-8.
  Csv() : out_("\xEF\xBB\xBF") {}
  void Row(const std::vector<std::string>& cells) {
    // Cells are joined with ; exactly as given, so quoting is the caller's job.
    for (std::size_t k = 0; k < cells.size(); ++k) out_ += (k ? ";" : "") + cells[k];
    out_ += "\r\n";
  }
  void Blank() { out_ += "\r\n"; }
  // Callable only on an rvalue: it moves the buffer out, leaving the Csv empty, so it belongs at
  // the end.
  std::string Text() && { return std::move(out_); }

 private:
  std::string out_;
};

// Writes one row per Z reduction, printer by printer. With more than one printer, a subtotal row
// follows each printer's Zs, and a total row closes the table. The Impressora column exists only
// with several printers, and the header, Z, subtotal and total rows each add or omit that cell by
// the same flag, so the columns stay aligned.
void DayTable(Csv& csv, const Account& a, const std::vector<std::string>& codes) {
  const bool several = a.printers.size() > 1;
  std::vector<std::string> header = {"Data"};
  if (several) header.push_back("Impressora");
  for (const char* h : {"CRZ", "COO inicial", "COO final", "COO da redução Z", "CRO", "Venda bruta",
                        "Serviços na redução Z"})
    header.push_back(h);
  for (const std::string& code : codes) header.push_back(CsvText(Windows1252ToUtf8(code)));
  for (const char* h : {"Linhas RPS", "Linhas canceladas", "Valor no lote", "Diferença",
                        "Borda do período", "Causa provável"})
    header.push_back(h);
  csv.Row(header);
  for (const PrinterAccount& p : a.printers) {
    for (const ZAccount& z : p.zs) {
      std::vector<std::string> row = {DayText(z.movementDate)};
      if (several) row.push_back(CsvText(Windows1252ToUtf8(p.serial)));
      // The counters go out as codes so their leading zeros survive. firstCoo and lastCoo are
      // empty when the file holds none of the Z's coupons, and CsvCode leaves such cells empty.
      for (const std::string& code : {z.crz, z.firstCoo, z.lastCoo, z.coo, z.cro})
        row.push_back(CsvCode(code));
      row.push_back(Amount(z.grossSales));
      row.push_back(Amount(z.ServicesValue()));
      // Totaliser gives 0 for a code this Z did not record, so each row has one cell for every
      // code of the whole period.
      for (const std::string& code : codes) row.push_back(Amount(z.Totaliser(code)));
      row.push_back(std::to_string(z.rpsLines));
      row.push_back(std::to_string(z.rpsCancelledLines));
      row.push_back(Amount(z.batchValue));
      // An edge Z has a Difference of zero. Its raw gap goes into the edge cell instead, after the
      // COOs that fall outside the period.
      row.push_back(Amount(z.Difference()));
      row.push_back(z.Edge() ? CsvText("COO " + z.outsideCoos +
                                       " fora do período: " + Amount(z.RawDifference()))
                             : "");
      row.push_back(CsvText(z.LikelyCause(a.batchTookDiscounts)));
      csv.Row(row);
    }
    if (several) {
      // The subtotal leaves the five counter columns empty. Its cancelled-lines cell is an empty
      // string, and it ends after the difference, with no edge or cause cell.
      std::vector<std::string> row = {"Subtotal",
                                      CsvText(Windows1252ToUtf8(p.serial)),
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      Amount(p.zGross),
                                      Amount(p.zServices)};
      for (const std::string& code : codes) {
        // PrinterAccount keeps no per-code sums, so each printer's total for a code is added up
        // from its Zs here.
        std::int64_t sum = 0;
        for (const ZAccount& z : p.zs) sum += z.Totaliser(code);
        row.push_back(Amount(sum));
      }
      for (const std::string& cell : {std::to_string(p.batchLines), std::string(),
                                      Amount(p.batchValue), Amount(p.Difference())})
        row.push_back(cell);
      csv.Row(row);
    }
  }
  // The total row holds the label, an empty printer cell when there are several printers, five
  // empty counter cells, and then the account-wide figures.
  std::vector<std::string> total = {"Total"};
  if (several) total.push_back("");
  for (int k = 0; k < 5; ++k) total.push_back("");
  total.push_back(Amount(a.zGross));
  total.push_back(Amount(a.zServices));
  for (const std::string& code : codes) {
    const auto at = a.totalisers.find(code);
    // In this file's only call, the codes are the keys of a.totalisers, so the 0 fallback just
    // guards the lookup.
    total.push_back(Amount(at == a.totalisers.end() ? 0 : at->second));
  }
  total.push_back(std::to_string(a.batchLines));
  // Account keeps no total of cancelled lines, so it is summed over every Z of every printer.
  std::int64_t cancelled = 0;
  for (const PrinterAccount& p : a.printers)
    for (const ZAccount& z : p.zs) cancelled += z.rpsCancelledLines;
  total.push_back(std::to_string(cancelled));
  total.push_back(Amount(a.batchValue));
  // The net difference includes the unpaired lines, so it can differ from the sum of the
  // Difference column above.
  total.push_back(Amount(a.NetDifference()));
  csv.Row(total);
}

// Writes one row per code with the period's total. A column per month is added only when the
// period spans more than one month.
void TotaliserTable(Csv& csv, const Account& a, const std::vector<std::string>& codes) {
  std::vector<std::string> header = {"Totalizador", "Período"};
  if (a.months.size() > 1)
    for (const MonthAccount& m : a.months) header.push_back(MonthText(m.month));
  csv.Row(header);
  for (const std::string& code : codes) {
    std::vector<std::string> row = {CsvText(Windows1252ToUtf8(code)),
                                    Amount(a.totalisers.at(code))};
    if (a.months.size() > 1) {
      for (const MonthAccount& m : a.months) {
        const auto at = m.totalisers.find(code);
        row.push_back(Amount(at == m.totalisers.end() ? 0 : at->second));
      }
    }
    csv.Row(row);
  }
}

// Writes one row per group and adds its lines, value and ISS into the caller's running totals. The
// totals are references, so one total can span several calls, such as taxed and exempt groups
// together. An empty month leaves out the month cell.
void CodeRows(Csv& csv, const std::vector<CodeRateAccount>& groups, const std::string& month,
              std::int64_t& lines, std::int64_t& value, std::int64_t& iss) {
  for (const CodeRateAccount& c : groups) {
    std::vector<std::string> row;
    if (!month.empty()) row.push_back(month);
    for (const std::string& cell :
         {CsvCode(c.serviceCode), RateText(c.rate), CsvText(c.kind.empty() ? "Tributado" : c.kind),
          std::to_string(c.lines), Amount(c.value), Amount(c.iss)})
      row.push_back(cell);
    csv.Row(row);
    lines += c.lines;
    value += c.value;
    iss += c.iss;
  }
}

void CodeTable(Csv& csv, const Account& a) {
  csv.Row({"Código do serviço", "Alíquota", "Tributação", "Linhas RPS", "Valor dos serviços",
           "ISS nota a nota"});
  std::int64_t lines = 0, value = 0, iss = 0;
  CodeRows(csv, a.codes, "", lines, value, iss);
  CodeRows(csv, a.exempt, "", lines, value, iss);
  csv.Row({"Total", "", "", std::to_string(lines), Amount(value), Amount(iss)});
  // The monthly breakdown follows only when the period spans more than one month. Each month gets
  // its own total row, whose label fills the Mês column, followed by three empty cells.
  if (a.months.size() <= 1) return;
  csv.Blank();
  csv.Row({"Mês", "Código do serviço", "Alíquota", "Tributação", "Linhas RPS", "Valor dos serviços",
           "ISS nota a nota"});
  for (const MonthAccount& m : a.months) {
    std::int64_t l = 0, v = 0, i = 0;
    CodeRows(csv, m.codes, MonthText(m.month), l, v, i);
    CodeRows(csv, m.exempt, MonthText(m.month), l, v, i);
    csv.Row(
        {"Total de " + MonthText(m.month), "", "", "", std::to_string(l), Amount(v), Amount(i)});
  }
}

void LeftOutTable(Csv& csv, const Account& a) {
  csv.Row({"Fora do lote", "Cupons", "Itens", "Valor"});
  for (const LeftOutReason& r : a.leftOut)
    csv.Row(
        {CsvText(r.reason), std::to_string(r.coupons), std::to_string(r.items), Amount(r.value)});
  // The edge table appears only when there is an edge item or an unpaired line. The unpaired lines
  // go in as one summary row after the edge items.
  if (a.edges.empty() && a.unpairedLines == 0) return;
  csv.Blank();
  csv.Row({"Borda do período", "Valor"});
  for (const EdgeItem& e : a.edges) csv.Row({CsvText(e.text), Amount(e.value)});
  if (a.unpairedLines > 0) {
    csv.Row({CsvText(std::to_string(a.unpairedLines) + " linhas do lote sem cupom"),
             Amount(a.unpairedValue)});
  }
}

}  // namespace

std::string AccountCsv(const Account& a) {
  std::vector<std::string> codes;
  // A std::map yields its keys sorted, so the code columns and rows come in code order.
  for (const auto& [code, amount] : a.totalisers) codes.push_back(code);
  Csv csv;
  DayTable(csv, a, codes);
  csv.Blank();
  CodeTable(csv, a);
  csv.Blank();
  TotaliserTable(csv, a, codes);
  csv.Blank();
  LeftOutTable(csv, a);
  return std::move(csv).Text();
}

}  // namespace vizod
