/*
 * Renders an Account as one self-contained HTML page. The page holds a fixed style sheet, then the
 * running heads for printed pages, then five sections in a fixed order: summary and verdict, per Z
 * reduction, totalisers against coupons, per service code, and what the batch left out, with the
 * two bar charts last. Each section is a function of the account alone that returns its markup.
 * Its tables go through Table, which labels every cell with its column heading so the
 * narrow-screen style can turn rows into cards. Text from the printer's records passes through
 * FromRecord (Windows-1252 to UTF-8, then escaped), other text through E, and amounts through the
 * reais helpers.
 */
#include "account/report_html.h"

#include <algorithm>
#include <charconv>

#include "account/report_text.h"
#include "base/text.h"
#include "formats/cotepe.h"

namespace vizod {

namespace {

// On a phone every table row becomes a card whose cells are labelled by their column, so that
// nothing needs a sideways scroll; on paper the column headings repeat on each page and each
// page names the shop, the period and its number.
constexpr const char* kStyle = R"(<style>
body{font-family:"DejaVu Sans",Arial,Helvetica,sans-serif;margin:0 auto;padding:12px;color:#1a1a1a;
font-size:15px;line-height:1.4;max-width:1100px}
h1{font-size:1.35em;margin:.2em 0}
h2{font-size:1.15em;border-bottom:2px solid #2a5d8f;padding-bottom:3px;margin-top:1.4em;
break-after:avoid}
h3{font-size:1.02em;margin:1em 0 .3em;break-after:avoid}
.verdict{font-size:1.1em;font-weight:bold;padding:8px 10px;border-radius:6px}
.ok{background:#e3f4e1;color:#1d5e1a}.bad{background:#fde4e1;color:#8a1c10}
dl{display:grid;grid-template-columns:max-content 1fr;gap:2px 12px;margin:.5em 0}
dt{font-weight:bold}dd{margin:0;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%;font-size:.88em}
th,td{border:1px solid #c8c8c8;padding:3px 5px;text-align:left;vertical-align:top}
th{background:#eef2f7}td.n,th.n{text-align:right;white-space:nowrap}
thead{display:table-header-group}
tr.diff td{background:#fde4e1;font-weight:bold}tr.total td{font-weight:bold;background:#f3f3f3}
tr.edge td{background:#fff5d6}tr.cause td{background:#fff;font-style:italic;color:#6b1a10}
.note{color:#555;font-size:.9em}.t{white-space:nowrap;margin-right:.5em}
ul.edges li{margin-bottom:.3em}
svg{width:100%;height:auto;max-width:1060px;break-inside:avoid}
.runhead{display:none}
@media (max-width:700px){
body{font-size:14px;padding:6px}dl{grid-template-columns:1fr}dt{margin-top:4px}
table,thead,tbody,tr,th,td{display:block;width:auto}thead{display:none}
tr{border:1px solid #bbb;border-radius:6px;margin:0 0 8px;padding:3px 0}
td{border:0;border-bottom:1px solid #eee;padding:2px 8px;text-align:right;
white-space:normal!important;overflow-wrap:anywhere}
td::before{content:attr(data-label);float:left;font-weight:bold;text-align:left;
padding-right:8px;color:#333}
td:empty{display:none}td:first-child{text-align:left;font-weight:bold}
td:first-child::before{content:none}tr.cause td{text-align:left}tr.cause td::before{content:none}
td.wide{text-align:left}td.wide::before{float:none;display:block}}
@page{size:A4;margin:16mm 10mm 14mm;
@top-left{font-size:8pt;color:#444}@top-right{font-size:8pt;color:#444}
@bottom-right{content:"Página " counter(page) " de " counter(pages);font-size:8pt;color:#444}}
@media print{body{max-width:none;padding:0;font-size:9pt}
section.break{break-before:page}tr{break-inside:avoid}
table{font-size:8pt}th,td{padding:2px 3px}
.verdict,tr.diff td,tr.edge td,th{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
</style>)";

// For text that is already UTF-8.
std::string E(std::string_view text) {
  return HtmlEscaped(text);
}

// Texts that come from the printer's records are Windows-1252.
std::string FromRecord(std::string_view text) {
  return HtmlEscaped(Windows1252ToUtf8(text));
}

// The separator goes only after some text has been written. Leading empty items add nothing, but
// an empty item after non-empty text still adds a separator.
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// A table whose cells carry their column's heading, for the phone's cards.
class Table {
 public:
  // A number column is right-aligned in both heading and cells, and kept on one line.
  struct Column {
    std::string heading;
    bool number = false;
  };
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}

  // Cells beyond the column count are dropped, and a short row simply has fewer cells. A text cell
  // longer than 40 bytes gets the wide class, which puts its phone label above it. Cell texts and
  // headings go in unescaped, so callers must escape them.
  void Row(const std::vector<std::string>& cells, const char* cls = nullptr) {
    html_ += cls ? "<tr class=\"" + std::string(cls) + "\">" : "<tr>";
    for (std::size_t k = 0; k < cells.size() && k < columns_.size(); ++k) {
      const Column& c = columns_[k];
      html_ += "<td data-label=\"" + c.heading + "\"" +
               (c.number ? " class=\"n\"" : (cells[k].size() > 40 ? " class=\"wide\"" : "")) + ">" +
               cells[k] + "</td>";
    }
    html_ += "</tr>";
  }
  // A sentence across the whole row, under the row it explains.
  void Note(const std::string& text, const char* cls = "cause") {
    html_ += "<tr class=\"" + std::string(cls) + "\"><td colspan=\"" +
             std::to_string(columns_.size()) + "\">" + text + "</td></tr>";
  }

  // The heading row is built only here, from the columns. The style sheet makes thead repeat on
  // every printed page.
  std::string Html() const {
    std::string html = "<table><thead><tr>";
    for (const Column& c : columns_)
      html += std::string(c.number ? "<th class=\"n\">" : "<th>") + c.heading + "</th>";
    return html + "</tr></thead><tbody>" + html_ + "</tbody></table>";
  }

 private:
  std::vector<Column> columns_;
  std::string html_;
};

std::string Money(std::int64_t centavos) {
  return ReaisText(centavos);
}

// Positive amounts get an explicit plus sign; zero and negative amounts appear as ReaisText writes
// them.
std::string Signed(std::int64_t centavos) {
  return (centavos > 0 ? "+" : "") + ReaisText(centavos);
}

// A bar chart with one group of bars a category; values in centavos, labelled in reais. Many
// labels are written slanted so that they never run together.
struct Series {
  std::string name;
  std::string colour;
  std::vector<std::int64_t> values;
};

// A coordinate with one decimal, always with a point: SVG takes no other separator, whatever
// the locale of the process that writes it.
std::string Coordinate(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, written.ptr);
}

// The value goes in unescaped. The callers here pass numbers, fixed colours and the rotate
// transform, none of which holds a quote.
std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + value + "\"";
}

// For example, 10 labels and two series give a height of 300 and a plot height of 300 − 40 − 30 =
// 230. Each group is (1060 − 80 − 10) ÷ 10 = 97 wide, and each bar 97 × 0.8 ÷ 2 = 38.8, leaving a
// tenth of the group free on each side. More than 12 labels slants them and adds 30 units of
// height and of bottom margin to fit them.
std::string BarChart(const std::string& title, const std::vector<std::string>& labels,
                     const std::vector<Series>& series) {
  const bool slanted = labels.size() > 12;
  const int width = 1060, height = slanted ? 330 : 300, left = 80, bottom = slanted ? 70 : 40,
            top = 30;
  // Starting at 1 keeps the division by max defined when every value is zero or negative.
  std::int64_t max = 1;
  for (const auto& s : series)
    for (std::int64_t v : s.values) max = std::max(max, v);
  const double plotHeight = height - bottom - top;
  const double group = labels.empty() ? 1.0 : double(width - left - 10) / double(labels.size());
  const double bar = group * 0.8 / double(std::max<std::size_t>(series.size(), 1));
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" role=\"img\" aria-label=\"" + E(title) + "\">";
  svg += "<title>" + E(title) + "</title>";
  // Draws five grid lines, at 0, ¼, ½, ¾ and all of max, each labelled on the left with that
  // amount.
  for (int k = 0; k <= 4; ++k) {
    const double y = top + plotHeight - plotHeight * k / 4.0;
    svg += "<line" + Attribute("x1", std::to_string(left)) + Attribute("y1", Coordinate(y)) +
           Attribute("x2", std::to_string(width - 5)) + Attribute("y2", Coordinate(y)) +
           " stroke=\"#ddd\"/>";
    svg += "<text" + Attribute("x", std::to_string(left - 4)) + Attribute("y", Coordinate(y + 5)) +
           " font-size=\"14\" text-anchor=\"end\">";
    const std::string reais = ReaisText(max * k / 4);
    svg += reais.substr(0, reais.size() - 3) + "</text>";  // whole reais
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double x0 = left + group * double(i) + group * 0.1;
    for (std::size_t s = 0; s < series.size(); ++s) {
      // A series shorter than the labels draws zero for the missing categories. A zero or negative
      // value draws a bar of height zero that still carries its tooltip.
      const std::int64_t v = i < series[s].values.size() ? series[s].values[i] : 0;
      const double h = v > 0 ? plotHeight * double(v) / double(max) : 0;
      svg += "<rect" + Attribute("x", Coordinate(x0 + bar * double(s))) +
             Attribute("y", Coordinate(top + plotHeight - h)) +
             Attribute("width", Coordinate(bar)) + Attribute("height", Coordinate(h)) +
             Attribute("fill", series[s].colour) + ">";
      svg += "<title>" + E(labels[i]) + " " + E(series[s].name) + ": R$ " + ReaisText(v) +
             "</title></rect>";
    }
    // Each label sits under the middle of its group, 18 units below the plot area.
    const double x = left + group * (double(i) + 0.5);
    const int y = height - bottom + 18;
    // Slanted labels are anchored at their end, 5 units right of the group's centre, and rotated
    // −50° about that point, so they run down to the left.
    if (slanted) {
      svg += "<text" + Attribute("x", Coordinate(x + 5)) + Attribute("y", std::to_string(y)) +
             " font-size=\"14\" text-anchor=\"end\"" +
             Attribute("transform",
                       "rotate(-50 " + Coordinate(x + 5) + " " + std::to_string(y) + ")") +
             ">";
    } else {
      svg += "<text" + Attribute("x", Coordinate(x)) + Attribute("y", std::to_string(y)) +
             " font-size=\"14\" text-anchor=\"middle\">";
    }
    svg += E(labels[i]) + "</text>";
  }
  int legendX = left;
  for (const auto& s : series) {
    svg += "<rect" + Attribute("x", std::to_string(legendX)) +
           " y=\"8\" width=\"14\" height=\"14\"" + Attribute("fill", s.colour) + "/>";
    svg += "<text" + Attribute("x", std::to_string(legendX + 18)) + " y=\"20\" font-size=\"14\">";
    svg += E(s.name) + "</text>";
    // Each legend entry advances by 50 units plus 8 per byte of the name, a rough width for the
    // 14-unit font.
    legendX += 50 + static_cast<int>(s.name.size()) * 8;
  }
  svg += "</svg>";
  return svg;
}

// The ISSQN side of the books: the service rate totalisers plus the service discount, surcharge
// and cancellation totalisers.
bool IsIssqnTotaliser(const std::string& code) {
  return cotepe::IsServiceTotaliser(code) || code == "DS" || code == "AS" || code == "Can-S";
}

// Lists the Z's ISSQN totalisers in file order. Each code and its amount are joined by a
// non-breaking space and kept whole by the t class, so a line can break only between totalisers.
std::string IssqnTotalisers(const ZAccount& z) {
  std::vector<std::string> parts;
  for (const auto& [code, amount] : z.totalisers) {
    if (IsIssqnTotaliser(code)) {
      parts.push_back("<span class=\"t\">" + FromRecord(code) + "&nbsp;" + ReaisText(amount) +
                      "</span>");
    }
  }
  return Joined(parts, " ");
}

std::string PrinterName(const PrinterAccount& p) {
  return FromRecord(p.brand + " " + p.model) + ", número de fabricação " + FromRecord(p.serial) +
         ", nº " + FromRecord(p.sequence) + " no estabelecimento";
}

// Left unescaped for the caller: the page title escapes it with E, and the running head with
// CssString.
std::string ShopName(const Account& a) {
  if (a.printers.empty()) return {};
  const PrinterAccount& p = a.printers.front();
  return Windows1252ToUtf8(p.userName) + (p.cnpj.empty() ? "" : " - CNPJ " + CnpjText(p.cnpj));
}

std::string PeriodText(const Account& a) {
  return DayText(a.periodStart) + " a " + DayText(a.periodEnd);
}

// A CSS string literal for the page's running heads.
std::string CssString(const std::string& text) {
  std::string out = "\"";
  // Quotes and backslashes get a backslash, and control characters below 32 are dropped. Bytes
  // from 128 up pass unchanged, because the unsigned cast makes them not less than 32.
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '<') {
      out += "\\3C ";  // no "</style>" can end the style early
    } else if (static_cast<unsigned char>(c) >= 32) {
      out += c;
    }
  }
  return out + "\"";
}

// Builds the summary: the verdict, the printers and taxpayer, a table of the batch against the Z
// reductions, and the edge items.
std::string HeaderSection(const Account& a, const ReportHeader& h) {
  // The verdict is green only when the net difference and every Z's difference are zero. A net
  // zero made of daily differences that cancel out stays red.
  const bool even = a.NetDifference() == 0 && a.DaysWithDifference() == 0;
  std::string html = "<section><h1>Relatório do período: lote RPS e reduções Z</h1>";
  html += "<p class=\"verdict " + std::string(even ? "ok" : "bad") + "\">" +
          E(ReconciliationVerdict(a)) + "</p><dl>";
  auto row = [&](const char* name, const std::string& value) {
    html += "<dt>" + std::string(name) + "</dt><dd>" + value + "</dd>";
  };
  std::vector<std::string> printers;
  for (const auto& p : a.printers) printers.push_back(PrinterName(p));
  row(a.printers.size() > 1 ? "Impressoras" : "Impressora", Joined(printers, "<br>"));
  if (!a.printers.empty()) {
    const PrinterAccount& p = a.printers.front();
    row("Contribuinte",
        FromRecord(p.userName) + (p.cnpj.empty() ? "" : ", CNPJ " + E(CnpjText(p.cnpj))));
  }
  row("Inscrição municipal", E(a.im));
  row("Período", PeriodText(a));
  std::vector<std::string> files;
  for (const auto& f : a.batchFiles) {
    // Only the file name is shown, cut after the last / or \.
    const auto slash = f.find_last_of("/\\");
    files.push_back(E(slash == std::string::npos ? f : f.substr(slash + 1)));
  }
  row("Arquivos gerados",
      files.empty() ? "nenhum (relatório de um arquivo COTEPE)" : Joined(files, "<br>"));
  row("Verificação do lote", E(h.checkVerdict));
  row("Gerado em", E(h.generatedAt));
  html += "</dl>";
  // The first column has an empty heading because it holds each row's label.
  Table t({{""}, {"Linhas RPS", true}, {"Valor dos serviços (R$)", true}});
  t.Row({"Lote (soma das linhas)", std::to_string(a.batchLines), Money(a.batchValue)});
  t.Row({"Lote (registro de rodapé)", std::to_string(a.trailerLines), Money(a.trailerValue)});
  t.Row({"Reduções Z (totalizadores de ISSQN)", "", Money(a.zServices)});
  if (a.printers.size() > 1) {
    for (const auto& p : a.printers) {
      t.Row({"Impressora " + FromRecord(p.serial) + ": lote / reduções Z",
             std::to_string(p.batchLines), Money(p.batchValue) + " / " + Money(p.zServices)});
    }
  }
  // Edge values are summed with their signs, and the row appears only when there are edge items.
  std::int64_t edges = 0;
  for (const EdgeItem& e : a.edges) edges += e.value;
  if (!a.edges.empty()) t.Row({"Itens na borda do período (abaixo)", "", Signed(edges)}, "edge");
  if (a.unpairedLines > 0) {
    t.Row({"Linhas do lote sem cupom nos arquivos COTEPE", std::to_string(a.unpairedLines),
           Money(a.unpairedValue)},
          "diff");
  }
  // The net difference includes the unpaired lines and leaves out edge Zs, whose Difference is
  // zero.
  t.Row({"Diferença líquida (lote − reduções Z, fora as bordas)", "", Signed(a.NetDifference())},
        a.NetDifference() == 0 ? "total" : "diff");
  html += t.Html();
  // The sum of absolute daily differences is shown only when it is not zero, since a net of zero
  // can hide offsetting days.
  if (a.AbsoluteDifference() != 0) {
    html += "<p class=\"note\">Soma das diferenças dos dias em valor absoluto: R$ " +
            ReaisText(a.AbsoluteDifference()) + ".</p>";
  }
  if (!a.edges.empty()) {
    html += "<h3>Na borda do período</h3><ul class=\"edges\">";
    for (const EdgeItem& e : a.edges) html += "<li>" + E(e.text) + "</li>";
    html +=
        "</ul><p class=\"note\">Uma redução Z fecha os cupons emitidos desde a anterior, "
        "qualquer que seja a data do relógio: estes não são diferenças, e sim documentos "
        "cujos livros caem noutro período.</p>";
  }
  html += "</section>";
  return html;
}

// Empty when the file holds none of the Z's coupons, and a single COO when the first and last
// match.
std::string CooRange(const ZAccount& z) {
  if (z.firstCoo.empty()) return "";
  return E(z.firstCoo) + (z.lastCoo == z.firstCoo ? "" : "–" + E(z.lastCoo));
}

// Writes one row per Z, with its likely cause as a note underneath, then a subtotal per printer
// when there are several, and a total row.
std::string DaysSection(const Account& a) {
  const bool several = a.printers.size() > 1;
  std::string html =
      "<section id=\"dias\"><h2>Conferência por redução Z</h2>"
      "<p class=\"note\">Cada redução Z com os cupons que fechou (do COO seguinte ao da redução "
      "anterior até o seu), pela data do movimento: um cupom vendido depois da meia-noite e "
      "antes da redução pertence a ela.</p>";
  std::vector<Table::Column> columns = {{"Data"},
                                        {"CRZ"},
                                        {"COO dos cupons"},
                                        {"COO da Z"},
                                        {"CRO"},
                                        {"Venda bruta", true},
                                        {"Totalizadores de ISSQN"},
                                        {"Serviços na Z", true},
                                        {"Linhas RPS", true},
                                        {"Valor no lote", true},
                                        {"Diferença", true}};
  // With several printers, the Impressora column comes first: Z rows start with the serial, and
  // the total row gets an empty cell after its label.
  if (several) columns.insert(columns.begin(), Table::Column{"Impressora"});
  Table t(columns);
  const auto printerRows = [&](std::size_t index) {
    const PrinterAccount& p = a.printers[index];
    for (const ZAccount& z : p.zs) {
      const std::int64_t diff = z.Difference();
      std::vector<std::string> cells;
      if (several) cells.push_back(FromRecord(p.serial));
      const std::string lines =
          std::to_string(z.rpsLines) +
          (z.rpsCancelledLines ? " (" + std::to_string(z.rpsCancelledLines) + " canc.)" : "");
      // An edge Z shows borda instead of its zero Difference, and a non-zero difference gets a
      // warning sign.
      const std::string diffText =
          z.Edge() ? "borda" : (diff != 0 ? "&#9888; " : "") + Signed(diff);
      for (const std::string& cell :
           {DayText(z.movementDate), E(z.crz), CooRange(z), E(z.coo), E(z.cro), Money(z.grossSales),
            IssqnTotalisers(z), Money(z.ServicesValue()), lines, Money(z.batchValue), diffText})
        cells.push_back(cell);
      // For the row's colour, edge takes precedence over difference.
      t.Row(cells, z.Edge() ? "edge" : (diff != 0 ? "diff" : nullptr));
      const std::string cause = z.LikelyCause(a.batchTookDiscounts);
      if (!cause.empty()) t.Note("Causa provável: " + E(cause));
    }
    if (several) {
      // The subtotal is written with 12 cells, the column count that includes the printer column,
      // and its totaliser cell is empty.
      t.Row({"Subtotal", FromRecord(p.serial), "", "", "", "", Money(p.zGross), "",
             Money(p.zServices), std::to_string(p.batchLines), Money(p.batchValue),
             Signed(p.Difference())},
            "total");
    }
  };
  for (std::size_t p = 0; p < a.printers.size(); ++p) printerRows(p);
  std::vector<std::string> total = {"Total",
                                    "",
                                    "",
                                    "",
                                    "",
                                    Money(a.zGross),
                                    "",
                                    Money(a.zServices),
                                    std::to_string(a.batchLines),
                                    Money(a.batchValue),
                                    Signed(a.NetDifference())};
  // The total row is built for 11 columns. With several printers, an empty cell after Total shifts
  // the rest into place.
  if (several) total.insert(total.begin() + 1, "");
  t.Row(total, "total");
  html += t.Html();
  html +=
      "<p class=\"note\">Valores em reais. Diferença = valor no lote − serviços na redução Z "
      "(soma dos totalizadores de ISSQN tributados, isentos, não tributados e de substituição), "
      "em centavos exatos.";
  if (a.unpairedLines > 0) {
    html += " O total inclui " + std::to_string(a.unpairedLines) +
            " linhas do lote cujo cupom nenhum arquivo COTEPE traz (R$ " +
            ReaisText(a.unpairedValue) + ").";
  }
  html += "</p></section>";
  return html;
}

// The printer's books against its coupons, group by group: what each totaliser holds and what
// the coupons the Z reductions closed add up to, booked the printer's way.
std::string TiesSection(const Account& a) {
  std::string html =
      "<section id=\"totalizadores\"><h2>Totalizadores das reduções Z e os "
      "cupons</h2>";
  // The Z side is summed over every Z of every printer, while the coupon side comes ready-made in
  // a.booked.
  std::int64_t goods = 0, services = 0, gross = 0, sum = 0;
  std::int64_t zCanS = 0, zCanT = 0, zDS = 0, zDT = 0, zAS = 0, zAT = 0;
  for (const auto& [p, z] : a.AllZs()) {
    goods += z->GoodsValue();
    services += z->ServicesValue();
    gross += z->grossSales;
    sum += z->TotalisersSum();
    zCanS += z->Totaliser("Can-S");
    zCanT += z->Totaliser("Can-T");
    zDS += z->Totaliser("DS");
    zDT += z->Totaliser("DT");
    zAS += z->Totaliser("AS");
    zAT += z->Totaliser("AT");
  }
  const Booked& b = a.booked;
  Table t({{"Grupo"},
           {"Nas reduções Z", true},
           {"Nos cupons que elas fecharam", true},
           {"Resto", true}});
  const auto row = [&](const std::string& name, std::int64_t z, std::int64_t coupons) {
    // Resto is the Z figure less the coupons' figure, and any non-zero row is highlighted.
    t.Row({name, Money(z), Money(coupons), Signed(z - coupons)}, z == coupons ? nullptr : "diff");
  };
  row("Serviços vendidos, líquidos de descontos (xxSnnnn, ISn, NSn, FSn)", services, b.services);
  row("Mercadorias vendidas, líquidas de descontos (xxTnnnn, Fn, In, Nn)", goods, b.goods);
  row("Serviços cancelados (Can-S)", zCanS, b.cancelledServices);
  row("Mercadorias canceladas (Can-T)", zCanT, b.cancelledGoods);
  row("Descontos em serviços (DS)", zDS, b.serviceDiscounts);
  row("Descontos em mercadorias (DT)", zDT, b.goodsDiscounts);
  row("Acréscimos em serviços (AS)", zAS, b.serviceSurcharges);
  row("Acréscimos em mercadorias (AT)", zAT, b.goodsSurcharges);
  // The last row checks gross sales against the sum of every totaliser of each Z, as TotalisersSum
  // gives it.
  t.Row({"Venda bruta / soma dos totalizadores", Money(gross), Money(sum), Signed(gross - sum)},
        gross == sum ? "total" : "diff");
  html += t.Html();
  html +=
      "<p class=\"note\">Os cupons são somados como a impressora os registra: cada item não "
      "cancelado pelo valor líquido menos a sua parte do desconto do cupom; um item ou cupom "
      "cancelado por tudo o que foi registrado para ele (valor e acréscimo do item, e o "
      "acréscimo do cupom cancelado); a parte cancelada de um item parcialmente cancelado; o "
      "acréscimo do cupom em AS (cupom só de serviços) ou AT. Um resto diferente de zero é o que "
      "a impressora registrou e os seus cupons não explicam.</p>";

  // Shared by the period table and the monthly tables. OPNF is listed but left out of the sum.
  const auto totaliserTable = [](const std::map<std::string, std::int64_t>& totals) {
    Table m({{"Totalizador"}, {"Valor", true}});
    std::int64_t sum = 0;
    for (const auto& [code, amount] : totals) {
      m.Row({FromRecord(code), Money(amount)});
      if (code != "OPNF") sum += amount;
    }
    m.Row({"Soma", Money(sum)}, "total");
    return m.Html();
  };
  html += "<h3>Totais do período por totalizador</h3>" + totaliserTable(a.totalisers);
  if (a.months.size() > 1) {
    for (const MonthAccount& m : a.months)
      html += "<h3>Totais de " + E(MonthText(m.month)) + "</h3>" + totaliserTable(m.totalisers);
  }
  html += "</section>";
  return html;
}

// Draws two charts: service value per movement day, batch against Z, and then batch value per
// service code.
std::string ChartsSection(const Account& a) {
  std::vector<std::string> labels;
  Series batch{"Lote RPS", "#2a5d8f", {}}, z{"Redução Z", "#e0a030", {}};
  for (const auto& [p, zs] : a.AllZs()) {
    const std::string& d = zs->movementDate;
    // A movement date of 8 characters becomes dd/mm; any other date is shown as it is.
    const std::string label = d.size() == 8 ? d.substr(6, 2) + "/" + d.substr(4, 2) : d;
    // A Z whose label equals the previous label is added to that bar. So two Zs of the same day
    // become one bar only when they come one after the other in AllZs.
    if (!labels.empty() && labels.back() == label) {
      batch.values.back() += zs->batchValue;
      z.values.back() += zs->ServicesValue();
      continue;
    }
    labels.push_back(label);
    batch.values.push_back(zs->batchValue);
    z.values.push_back(zs->ServicesValue());
  }
  std::string html = "<section id=\"graficos\"><h2>Serviços por dia: lote e redução Z</h2>";
  html += BarChart("Valor dos serviços por dia", labels, {batch, z});
  std::vector<std::string> codes;
  Series byCode{"Valor dos serviços", "#2a5d8f", {}};
  // Codes are merged across rates and across the taxed and exempt groups, in the order they are
  // first seen, taxed groups first.
  for (const auto* groups : {&a.codes, &a.exempt}) {
    for (const CodeRateAccount& c : *groups) {
      const auto at = std::find(codes.begin(), codes.end(), c.serviceCode);
      if (at == codes.end()) {
        codes.push_back(c.serviceCode);
        byCode.values.push_back(c.value);
      } else {
        byCode.values[static_cast<std::size_t>(at - codes.begin())] += c.value;
      }
    }
  }
  html += "<h2>Serviços por código</h2>";
  html += BarChart("Valor dos serviços por código de serviço", codes, {byCode});
  html += "</section>";
  return html;
}

// withIss selects the taxed layout, with rate and ISS columns. Without it, the kind replaces the
// rate and there is no ISS column.
std::string CodeTable(const std::vector<CodeRateAccount>& groups, bool withIss) {
  std::vector<Table::Column> columns = {{"Código do serviço"},
                                        {withIss ? "Alíquota" : "Tributação"},
                                        {"Linhas RPS", true},
                                        {"Valor dos serviços", true}};
  if (withIss) columns.push_back({"ISS nota a nota", true});
  Table t(columns);
  std::int64_t lines = 0, value = 0, iss = 0;
  for (const CodeRateAccount& c : groups) {
    std::vector<std::string> cells = {E(c.serviceCode), withIss ? RateText(c.rate) : E(c.kind),
                                      std::to_string(c.lines), Money(c.value)};
    if (withIss) cells.push_back(Money(c.iss));
    t.Row(cells);
    lines += c.lines;
    value += c.value;
    iss += c.iss;
  }
  std::vector<std::string> total = {"Total", "", std::to_string(lines), Money(value)};
  if (withIss) total.push_back(Money(iss));
  t.Row(total, "total");
  return t.Html();
}

// Sums the rounded and the truncated ISS over the given groups. The callers pass only taxed
// groups, whose rate is not zero.
std::string IssNote(const std::vector<CodeRateAccount>& codes) {
  std::int64_t rounded = 0, truncated = 0;
  for (const auto& c : codes) {
    rounded += c.iss;
    truncated += c.issTruncated;
  }
  return "<p class=\"note\">Cada RPS vira uma nota com o seu próprio imposto: o ISS é calculado "
         "linha a linha (valor × alíquota), arredondado ao centavo (meio centavo ou mais para "
         "cima), e somado: R$ " +
         ReaisText(rounded) + ". Com o imposto de cada nota truncado seria R$ " +
         ReaisText(truncated) +
         ". O valor que vale é o que a prefeitura calcular em cada nota convertida.</p>";
}

// Month subsections appear only when the period spans more than one month. A month with no exempt
// lines gets no exempt table.
std::string CodesSection(const Account& a) {
  std::string html = "<section id=\"codigos\"><h2>Por código de serviço e alíquota</h2>";
  html += CodeTable(a.codes, true);
  html += IssNote(a.codes);
  html += "<h3>Isentos, não tributados e substituição tributária (alíquota zero)</h3>";
  html += a.exempt.empty() ? "<p>Nenhuma linha.</p>" : CodeTable(a.exempt, false);
  if (a.months.size() > 1) {
    for (const MonthAccount& m : a.months) {
      html +=
          "<h3>" + E(MonthText(m.month)) + "</h3>" + CodeTable(m.codes, true) + IssNote(m.codes);
      if (!m.exempt.empty()) html += CodeTable(m.exempt, false);
    }
  }
  html += "</section>";
  return html;
}

std::string LeftOutSection(const Account& a) {
  std::string html = "<section id=\"fora\"><h2>O que ficou de fora do lote, e por quê</h2>";
  Table t({{"Motivo"}, {"Cupons", true}, {"Itens", true}, {"Valor", true}});
  for (const LeftOutReason& r : a.leftOut) {
    // A reason that counts no items leaves that cell empty.
    t.Row({E(r.reason), std::to_string(r.coupons), r.items ? std::to_string(r.items) : "",
           Money(r.value)});
  }
  html += t.Html();
  html +=
      "<p class=\"note\">Cancelamentos pelo valor que a impressora registra em Can-S (o valor do "
      "item com o seu acréscimo; de um item parcialmente cancelado, a parte cancelada). O "
      "acréscimo sobre o subtotal fica em AS e não vai a nenhuma linha RPS. Os centavos de "
      "desconto que a repartição linha a linha não dá a nenhuma linha a impressora tira de um "
      "item de serviço.</p>";
  html += "<h2>Saltos de numeração no período</h2><p><b>COO:</b> " +
          (a.cooGaps.empty() ? std::string("nenhum salto") : E(Joined(a.cooGaps, ", "))) +
          "<br><b>CCF:</b> " +
          (a.ccfGaps.empty() ? std::string("nenhum salto") : E(Joined(a.ccfGaps, ", "))) + "</p>";
  html += "<h2>Tomador não informado</h2><p>Cupons com serviços sem CPF/CNPJ do comprador: " +
          std::to_string(a.anonymousCoupons) + ".</p>";
  if (a.invalidBuyers.empty()) {
    html += "<p>Nenhum cupom com CPF/CNPJ inválido.</p>";
  } else {
    html +=
        "<p>Cupons com CPF/CNPJ de dígitos verificadores errados, enviados como não "
        "informado:</p>";
    Table b({{"Data"}, {"COO"}, {"CCF"}, {"CPF/CNPJ no cupom"}});
    for (const auto& x : a.invalidBuyers)
      b.Row({DayText(x.date), E(x.coo), E(x.ccf), FromRecord(x.number)});
    html += b.Html();
  }
  html += "<h2>Prazo de conversão (10 dias)</h2><p>";
  // When no line is late, this names only the day of the run. Otherwise it gives the late count
  // and the lateUpTo date.
  if (a.lateLines == 0) {
    html += "Nenhum RPS emitido há mais de 10 dias em " + DayText(a.today) + ".";
  } else {
    html += "<b>" + std::to_string(a.lateLines) + " linhas RPS</b> foram emitidas até " +
            DayText(a.lateUpTo) + ", mais de 10 dias antes de " + DayText(a.today) +
            ": o prazo legal para convertê-las em nota fiscal já passou.";
  }
  html += "</p></section>";
  return html;
}

}  // namespace

std::string AccountHtml(const Account& a, const ReportHeader& header) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Relatório do período " +
      PeriodText(a) + " - " + E(ShopName(a)) + "</title>";
  // The second style block comes after kStyle and adds content to the @page margin boxes that
  // kStyle only styles. Both texts pass through CssString because the shop name comes from the
  // printer's records.
  html += kStyle;
  // The running heads of the printed pages.
  html += "<style>@page{@top-left{content:" + CssString(ShopName(a)) +
          "}@top-right{content:" + CssString("Período " + PeriodText(a)) + "}}</style>";
  html += "</head><body>";
  html += HeaderSection(a, header);
  html += DaysSection(a);
  html += TiesSection(a);
  html += CodesSection(a);
  html += LeftOutSection(a);
  html += ChartsSection(a);
  html += "</body></html>\n";
  return html;
}

}  // namespace vizod
