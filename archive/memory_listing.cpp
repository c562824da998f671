/*
 * Reads a COTEPE file of a printer's memory, line by line through CotepeReader, for three results:
 * the range of days its documents carry, the printer's identity from its E01 and E02 records, and
 * a listing of its Z reductions written to two sinks at once, a semicolon CSV and a printable HTML
 * page. The listing reads the file once to choose the totaliser columns and then walks it with
 * ZWalk, which keeps two readers on the same file, one on the E12 records and one on the E13
 * records. A bad date or amount in DocumentDaysOf or the listing stops the work with a UserError
 * naming the file and line.
 */
#include "archive/memory_listing.h"

#include <chrono>
#include <set>
#include <string_view>
#include <vector>

#include "account/report_text.h"
#include "base/errors.h"
#include "base/text.h"
#include "convert/cotepe_reader.h"
#include "formats/cotepe.h"

namespace vizod {
namespace {

using cotepe::E01;
using cotepe::E02;
using cotepe::E12;
using cotepe::E13;
using cotepe::E14;
using cotepe::E16;

template <LayoutField Id>
std::string_view At(std::string_view line, Id field) {
  return Get(line, field);
}

template <LayoutField Id>
std::string TextAt(std::string_view line, Id field) {
  return Windows1252ToUtf8(Trim(Get(line, field)));
}

// A day is eight digits forming a real calendar date: "20240229" passes, "20230229" and "20231301"
// do not.
bool IsDay(std::string_view text) {
  if (text.size() != 8) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  const auto number = [&](std::size_t at, std::size_t n) {
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day day{std::chrono::year{number(0, 4)},
                                        std::chrono::month(static_cast<unsigned>(number(4, 2))),
                                        std::chrono::day(static_cast<unsigned>(number(6, 2)))};
  return day.ok();
}

[[noreturn]] void BadField(const std::string& path, std::int64_t line, const char* what) {
  throw UserError("O arquivo COTEPE " + path + " tem " + what + " inválido na linha " +
                  std::to_string(line) + ".");
}

// Amounts are plain digit strings in centavos, with no spaces or signs: "12345" gives 12345.
std::int64_t Centavos(std::string_view text, const std::string& path, std::int64_t line) {
  if (text.empty()) BadField(path, line, "um valor");
  std::int64_t value = 0;
  for (const char c : text) {
    // Checked before each step, so no value whose next digit could pass INT64_MAX is ever built.
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) BadField(path, line, "um valor");
    value = value * 10 + (c - '0');
  }
  return value;
}

void KeepDay(DocumentDays& days, std::string_view day, const std::string& path, std::int64_t line) {
  if (!IsDay(day)) BadField(path, line, "uma data");
  const std::string text(day);
  // Eight-digit AAAAMMDD strings compare as text in date order, so the smallest and largest
  // strings are the first and last days; the first day kept sets both.
  if (days.first.empty() || text < days.first) days.first = text;
  if (days.last.empty() || text > days.last) days.last = text;
}

// A CSV cell: quoted when it holds the separator, a quote or a line break; a text that a
// spreadsheet would take for a formula is opened with an apostrophe.
std::string CsvCell(std::string_view text) {
  std::string cell(text);
  // The apostrophe goes in before the quoting test: =1 becomes '=1, and a;b is written inside
  // double quotes, with each quote in the text doubled.
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
    cell.insert(cell.begin(), '\'');
  if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One Z reduction with the totalisers recorded for it.
struct ZRow {
  std::string crz, coo, cro, movement, issue;
  std::int64_t gross = 0;
  std::vector<std::pair<std::string, std::int64_t>> totalisers;
};

// The E12 and E13 lines of the file walked side by side: the records come grouped by type, each
// Z's totalisers in the order of the Z reductions, so a second reader over the same file finds
// them without keeping any.
class ZWalk {
 public:
  explicit ZWalk(const std::string& path) : path_(path), zs_(path), totalisers_(path) {
    // The first E13 line is read ahead so that Next can compare its CRZ with each Z reduction's.
    pendingTotaliser_ = NextOfType(totalisers_, "E13", totaliserLine_);
  }

  bool Next(ZRow& row) {
    std::string_view line;
    if (!NextOfType(zs_, "E12", line)) return false;
    row.crz = std::string(At(line, E12::kCrz));
    row.coo = std::string(At(line, E12::kCoo));
    row.cro = std::string(At(line, E12::kCro));
    row.movement = std::string(At(line, E12::kMovementDate));
    row.issue = std::string(At(line, E12::kIssueDate));
    // Both dates are checked here, so a bad one stops the listing with the E12 line's number.
    if (!IsDay(row.movement) || !IsDay(row.issue)) BadField(path_, zs_.LineNumber(), "uma data");
    row.gross = Centavos(At(line, E12::kGrossSales), path_, zs_.LineNumber());
    row.totalisers.clear();
    // Takes the E13 lines in a row whose CRZ equals this Z's and stops at the first that does not,
    // leaving it pending for the next Z; this relies on the E13 group following the order of the
    // E12 group.
    while (pendingTotaliser_ && At(totaliserLine_, E13::kCrz) == row.crz) {
      row.totalisers.emplace_back(
          TextAt(totaliserLine_, E13::kTotaliser),
          Centavos(At(totaliserLine_, E13::kAmount), path_, totalisers_.LineNumber()));
      pendingTotaliser_ = NextOfType(totalisers_, "E13", totaliserLine_);
    }
    return true;
  }

 private:
  // Moves to the next line of `type`; false once the group of that type is over.
  static bool NextOfType(CotepeReader& reader, std::string_view type, std::string_view& line) {
    while (reader.NextLine(line)) {
      const std::string_view found = RecordType(line);
      if (found == type) return true;
      // Records are taken to come grouped in rising type order, so a type greater than the one
      // sought ends its group; EAD lines, which compare greater than the E types, are passed over
      // instead of ending the search.
      if (found > type && found != "EAD") return false;
    }
    return false;
  }

  std::string path_;
  CotepeReader zs_, totalisers_;
  std::string_view totaliserLine_;
  bool pendingTotaliser_ = false;
};

std::string PageStart(const MemoryIdentity& id, const std::string& usersHtml) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Leitura da Memória Fiscal - " +
      HtmlEscaped(id.serial) +
      "</title>\n<style>\n"
      "body{font-family:sans-serif;font-size:10pt;margin:1.5em}\n"
      "table{border-collapse:collapse}\nth,td{border:1px solid #999;padding:2px 6px;"
      "text-align:left;vertical-align:top}\ntd.n{text-align:right;white-space:nowrap}\n"
      "thead{display:table-header-group}\n@page{size:A4;margin:1.5cm}\n"
      "</style>\n</head>\n<body>\n<h1>Leitura da Memória Fiscal</h1>\n<table>\n";
  const auto row = [&](const char* name, const std::string& value) {
    page += "<tr><th>" + std::string(name) + "</th><td>" + HtmlEscaped(value) + "</td></tr>\n";
  };
  row("Número de fabricação", id.serial);
  row("Marca", id.brand);
  row("Modelo", id.model);
  row("Versão do software básico", id.firmware);
  row("Número de ordem do ECF", id.sequence);
  row("Usuário atual", id.userName + (id.userNumber.empty() ? "" : " (nº " + id.userNumber + ")"));
  row("CNPJ do usuário atual", id.cnpj);
  row("Primeira e última redução Z (CRZ)", id.firstCrz + " a " + id.lastCrz);
  // usersHtml goes into the page as given, unescaped, between the identity table and the Z table;
  // the page is left inside an open tbody for PageRow, and PageEnd closes it.
  page += "</table>\n" + usersHtml +
          "<h2>Reduções Z</h2>\n<table>\n<thead><tr><th>Movimento</th><th>Emissão</th>"
          "<th>CRZ</th><th>COO</th><th>CRO</th><th>Venda bruta (R$)</th>"
          "<th>Totalizadores parciais (R$)</th></tr></thead>\n<tbody>\n";
  return page;
}

std::string PageRow(const ZRow& z) {
  std::string cell;
  for (const auto& [code, amount] : z.totalisers) {
    // A Z's totalisers share one cell, one per line, each as code then amount.
    if (!cell.empty()) cell += "<br>";
    cell += HtmlEscaped(code) + " " + ReaisText(amount);
  }
  return "<tr><td>" + DayText(z.movement) + "</td><td>" + DayText(z.issue) + "</td><td>" +
         HtmlEscaped(z.crz) + "</td><td>" + HtmlEscaped(z.coo) + "</td><td>" + HtmlEscaped(z.cro) +
         "</td><td class=\"n\">" + ReaisText(z.gross) + "</td><td>" + cell + "</td></tr>\n";
}

std::string PageEnd(const MemoryTotals& totals) {
  std::string page =
      "</tbody>\n</table>\n<h2>Totais da memória</h2>\n<table>\n<tr><th>Reduções Z</th>"
      "<td class=\"n\">" +
      std::to_string(totals.zCount) + "</td></tr>\n<tr><th>Venda bruta</th><td class=\"n\">" +
      ReaisText(totals.grossSales) + "</td></tr>\n";
  for (const auto& [code, amount] : totals.totalisers)
    page += "<tr><th>" + HtmlEscaped(code) + "</th><td class=\"n\">" + ReaisText(amount) +
            "</td></tr>\n";
  // Totalisers outside the columns get a row only when their sum is not zero.
  if (totals.otherTotalisers != 0)
    page += "<tr><th>Outros totalizadores</th><td class=\"n\">" +
            ReaisText(totals.otherTotalisers) + "</td></tr>\n";
  return page + "</table>\n</body>\n</html>\n";
}

// The totaliser codes that get a column of their own: the first kMaxTotaliserCodes found, in
// the order of the codes.
std::vector<std::string> TotaliserColumns(const std::string& path) {
  std::set<std::string> codes;
  CotepeReader reader(path);
  std::string_view line;
  while (reader.NextLine(line)) {
    if (RecordType(line) != "E13") continue;
    // Once the set holds kMaxTotaliserCodes codes, new codes are ignored though the file is still
    // read to its end; the set keeps the codes sorted, which the binary search in
    // WriteMemoryListing needs.
    if (codes.size() < kMaxTotaliserCodes) codes.insert(TextAt(line, E13::kTotaliser));
  }
  return {codes.begin(), codes.end()};
}

}  // namespace

DocumentDays DocumentDaysOf(const std::string& cotepePath) {
  DocumentDays days;
  CotepeReader reader(cotepePath);
  std::string_view line;
  // Every E12 contributes its movement and issue dates, every E14 its issue date and every E16 its
  // date; with none of them, both days stay empty.
  while (reader.NextLine(line)) {
    const std::string_view type = RecordType(line);
    if (type == "E12") {
      KeepDay(days, At(line, E12::kMovementDate), cotepePath, reader.LineNumber());
      KeepDay(days, At(line, E12::kIssueDate), cotepePath, reader.LineNumber());
    } else if (type == "E14") {
      KeepDay(days, At(line, E14::kIssueDate), cotepePath, reader.LineNumber());
    } else if (type == "E16") {
      KeepDay(days, At(line, E16::kDate), cotepePath, reader.LineNumber());
    }
  }
  return days;
}

MemoryIdentity MemoryIdentityOf(const std::string& cotepePath) {
  MemoryIdentity id;
  CotepeReader reader(cotepePath);
  std::string_view line;
  while (reader.NextLine(line)) {
    const std::string_view type = RecordType(line);
    if (type == "E01") {
      id.serial = TextAt(line, E01::kSerial);
      id.brand = TextAt(line, E01::kBrand);
      id.model = TextAt(line, E01::kModel);
      id.firmware = TextAt(line, E01::kSoftwareVersion);
      id.sequence = TextAt(line, E01::kSequence);
      id.cnpj = TextAt(line, E01::kUserCnpj);
      id.firstCrz = TextAt(line, E01::kFirstCrz);
      id.lastCrz = TextAt(line, E01::kLastCrz);
    } else if (type == "E02") {
      id.userName = TextAt(line, E02::kName);
      id.userSince = TextAt(line, E02::kRegistrationDate);
      id.userNumber = TextAt(line, E02::kUserNumber);
    } else if (type > "E02") {
      break;
    }
  }
  return id;
}

// A CSV line made of cells, each appended on its own (a sum of strings here trips GCC's overlap
// check for nothing).
class CsvLine {
 public:
  CsvLine& Cell(std::string_view text) {
    if (!first_) line_ += ';';
    first_ = false;
    line_ += text;
    return *this;
  }
  std::string Take() {
    // Take ends the line with CR LF and moves the text out, so each CsvLine gives one line.
    line_ += "\r\n";
    return std::move(line_);
  }

 private:
  std::string line_;
  bool first_ = true;
};

MemoryTotals WriteMemoryListing(const std::string& cotepePath, const MemoryIdentity& identity,
                                const std::string& usersHtml, const MemoryListingSinks& sinks,
                                const std::function<bool()>& cancelled) {
  // The columns are fixed before any row is written, since the header needs them.
  const std::vector<std::string> columns = TotaliserColumns(cotepePath);
  CsvLine header;
  // The first cell starts with the UTF-8 byte order mark, which lets a spreadsheet read the file
  // as UTF-8.
  header.Cell("\xEF\xBB\xBFMovimento").Cell("Emissão").Cell("CRZ").Cell("COO").Cell("CRO");
  header.Cell("Venda bruta");
  for (const std::string& code : columns) header.Cell(CsvCell(code));
  sinks.csv(header.Cell("Outros totalizadores").Take());
  sinks.html(PageStart(identity, usersHtml));

  MemoryTotals totals;
  // Every column starts in the totals at zero, so the total row and the HTML totals show each
  // column even when no Z uses it.
  for (const std::string& code : columns) totals.totalisers[code] = 0;
  ZWalk walk(cotepePath);
  ZRow z;
  std::vector<std::int64_t> amounts(columns.size());
  while (walk.Next(z)) {
    // Cancellation is checked once per Z reduction and throws, leaving the sinks with what was
    // already written.
    if (cancelled && cancelled()) throw OperationCancelled{};
    ++totals.zCount;
    totals.grossSales += z.gross;
    std::fill(amounts.begin(), amounts.end(), 0);
    std::int64_t others = 0;
    // Each totaliser goes to its column by binary search over the sorted columns, or into the
    // others sum: with columns T01 and T02, a Z with T01 at 100 and T03 at 50 gives 100, 0 and
    // others 50.
    for (const auto& [code, amount] : z.totalisers) {
      const auto column = std::lower_bound(columns.begin(), columns.end(), code);
      if (column != columns.end() && *column == code) {
        // Added rather than set, so a code repeated within one Z sums in its column.
        amounts[static_cast<std::size_t>(column - columns.begin())] += amount;
        totals.totalisers[code] += amount;
      } else {
        others += amount;
        totals.otherTotalisers += amount;
      }
    }
    CsvLine row;
    row.Cell(DayText(z.movement)).Cell(DayText(z.issue)).Cell(CsvCell(z.crz)).Cell(CsvCell(z.coo));
    row.Cell(CsvCell(z.cro)).Cell(DecimalCommaText(z.gross));
    for (const std::int64_t amount : amounts) row.Cell(DecimalCommaText(amount));
    sinks.csv(row.Cell(DecimalCommaText(others)).Take());
    sinks.html(PageRow(z));
  }
  CsvLine total;
  // Four empty cells keep the gross total under the Venda bruta column.
  total.Cell("Total").Cell("").Cell("").Cell("").Cell("").Cell(DecimalCommaText(totals.grossSales));
  for (const std::string& code : columns) total.Cell(DecimalCommaText(totals.totalisers[code]));
  sinks.csv(total.Cell(DecimalCommaText(totals.otherTotalisers)).Take());
  sinks.html(PageEnd(totals));
  return totals;
}

}  // namespace vizod
