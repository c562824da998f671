#include "account/report_html.h"

#include <algorithm>

#include "account/report_text.h"
#include "base/text.h"
#include "formats/cotepe.h"

namespace vizod {

namespace {

constexpr const char* kStyle = R"(<style>
body{font-family:"DejaVu Sans",Arial,Helvetica,sans-serif;margin:0;padding:12px;color:#1a1a1a;
font-size:15px;line-height:1.4;max-width:1000px;margin:auto}
h1{font-size:1.35em;margin:.2em 0}
h2{font-size:1.15em;border-bottom:2px solid #2a5d8f;padding-bottom:3px;margin-top:1.4em}
.verdict{font-size:1.1em;font-weight:bold;padding:8px 10px;border-radius:6px}
.ok{background:#e3f4e1;color:#1d5e1a}.bad{background:#fde4e1;color:#8a1c10}
dl{display:grid;grid-template-columns:max-content 1fr;gap:2px 12px;margin:.5em 0}
dt{font-weight:bold}dd{margin:0}
.wrap{overflow-x:auto;-webkit-overflow-scrolling:touch}
table{border-collapse:collapse;width:100%;font-size:.9em}
th,td{border:1px solid #c8c8c8;padding:3px 6px;text-align:left;vertical-align:top}
th{background:#eef2f7}td.n,th.n{text-align:right;white-space:nowrap}
tr.diff td{background:#fde4e1;font-weight:bold}tr.total td{font-weight:bold;background:#f3f3f3}
.note{color:#555;font-size:.9em}.t{white-space:nowrap;margin-right:.6em}
svg{width:100%;height:auto;max-width:960px}
@media (max-width:600px){body{font-size:14px;padding:6px}th,td{padding:2px 4px}}
@page{size:A4;margin:14mm 12mm}
@media print{body{max-width:none;padding:0;font-size:10.5pt}section{break-before:page}
section.first{break-before:auto}.wrap{overflow:visible}tr{break-inside:avoid}
.verdict,tr.diff td,th{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
</style>)";

std::string E(std::string_view text) {
  return HtmlEscaped(text);
}

// Texts that come from the printer's records are Windows-1252.
std::string FromRecord(std::string_view text) {
  return HtmlEscaped(Windows1252ToUtf8(text));
}

std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + text + "</td>";
}

std::string Money(std::int64_t centavos) {
  return Cell(ReaisText(centavos), true);
}

std::string Count(std::int64_t n) {
  return Cell(std::to_string(n), true);
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// A bar chart with one group of bars a category; values in centavos, labelled in reais.
struct Series {
  std::string name;
  std::string colour;
  std::vector<std::int64_t> values;
};

std::string BarChart(const std::string& title, const std::vector<std::string>& labels,
                     const std::vector<Series>& series) {
  const int width = 960, height = 300, left = 70, bottom = 40, top = 30;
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
  char buffer[256];
  for (int k = 0; k <= 4; ++k) {
    const double y = top + plotHeight - plotHeight * k / 4.0;
    std::snprintf(buffer, sizeof buffer,
                  "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#ddd\"/>", left, y,
                  width - 5, y);
    svg += buffer;
    std::snprintf(buffer, sizeof buffer,
                  "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">", left - 4,
                  y + 4);
    const std::string reais = ReaisText(max * k / 4);
    svg += buffer + reais.substr(0, reais.size() - 3) + "</text>";  // whole reais
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double x0 = left + group * double(i) + group * 0.1;
    for (std::size_t s = 0; s < series.size(); ++s) {
      const std::int64_t v = i < series[s].values.size() ? series[s].values[i] : 0;
      const double h = plotHeight * double(v) / double(max);
      std::snprintf(buffer, sizeof buffer,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\">",
                    x0 + bar * double(s), top + plotHeight - h, bar, h, series[s].colour.c_str());
      svg += buffer;
      svg += "<title>" + E(labels[i]) + " " + E(series[s].name) + ": R$ " + ReaisText(v) +
             "</title></rect>";
    }
    std::snprintf(buffer, sizeof buffer,
                  "<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\">",
                  left + group * (double(i) + 0.5), height - bottom + 16);
    svg += buffer + E(labels[i]) + "</text>";
  }
  int legendX = left;
  for (const auto& s : series) {
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"%d\" y=\"8\" width=\"12\" height=\"12\" fill=\"%s\"/>"
                  "<text x=\"%d\" y=\"18\" font-size=\"12\">",
                  legendX, s.colour.c_str(), legendX + 16);
    svg += buffer + E(s.name) + "</text>";
    legendX += 40 + static_cast<int>(s.name.size()) * 7;
  }
  svg += "</svg>";
  return svg;
}

std::string IssqnTotalisers(const DayAccount& d) {
  std::vector<std::string> parts;
  for (const auto& z : d.zs) {
    for (const auto& [code, amount] : z.totalisers) {
      const bool issqn =
          cotepe::IsServiceTotaliser(code) || code == "DS" || code == "AS" || code == "Can-S";
      if (issqn) {
        parts.push_back("<span class=\"t\">" + FromRecord(code) + "&nbsp;" + ReaisText(amount) +
                        "</span>");
      }
    }
  }
  return Joined(parts, " ");
}

std::string HeaderSection(const Account& a, const ReportHeader& h) {
  const bool even = a.DaysWithDifference() == 0;
  std::string html =
      "<section class=\"first\"><h1>Relatório do período: lote RPS e reduções Z</h1>";
  html += "<p class=\"verdict " + std::string(even ? "ok" : "bad") + "\">" +
          E(ReconciliationVerdict(a)) + "</p><dl>";
  auto row = [&](const char* name, const std::string& value) {
    html += "<dt>" + std::string(name) + "</dt><dd>" + value + "</dd>";
  };
  row("Impressora", FromRecord(a.brand + " " + a.model) + ", número de fabricação " +
                        FromRecord(a.serial) + ", nº " + FromRecord(a.sequence) +
                        " no estabelecimento");
  row("Contribuinte", FromRecord(a.userName) + (a.cnpj.empty() ? "" : ", CNPJ " + E(a.cnpj)));
  row("Inscrição municipal", E(a.im));
  row("Período", DayText(a.periodStart) + " a " + DayText(a.periodEnd));
  std::vector<std::string> files;
  for (const auto& f : a.batchFiles) {
    const auto slash = f.find_last_of("/\\");
    files.push_back(E(slash == std::string::npos ? f : f.substr(slash + 1)));
  }
  row("Arquivos gerados", Joined(files, "<br>"));
  row("Verificação do lote", E(h.checkVerdict));
  row("Gerado em", E(h.generatedAt));
  html +=
      "</dl><div class=\"wrap\"><table><tr><th></th><th class=\"n\">Linhas RPS</th>"
      "<th class=\"n\">Valor dos serviços (R$)</th></tr>";
  html +=
      "<tr><td>Lote (soma das linhas)</td>" + Count(a.batchLines) + Money(a.batchValue) + "</tr>";
  html += "<tr><td>Lote (registro de rodapé)</td>" + Count(a.trailerLines) + Money(a.trailerValue) +
          "</tr>";
  html +=
      "<tr><td>Reduções Z (totalizadores de ISSQN)</td><td></td>" + Money(a.zServices) + "</tr>";
  html += "<tr class=\"" + std::string(a.batchValue == a.zServices ? "total" : "diff") +
          "\"><td>Diferença (lote − reduções Z)</td><td></td>" + Money(a.batchValue - a.zServices) +
          "</tr></table></div></section>";
  return html;
}

std::string DaysSection(const Account& a) {
  std::string html =
      "<section id=\"dias\"><h2>Conferência por dia</h2><div class=\"wrap\"><table><tr>"
      "<th>Data</th><th>CRZ</th><th>COO</th><th class=\"n\">Venda bruta</th>"
      "<th>Totalizadores de ISSQN</th><th class=\"n\">Serviços na Z</th>"
      "<th class=\"n\">Linhas RPS</th><th class=\"n\">Valor no lote</th>"
      "<th class=\"n\">Diferença</th></tr>";
  std::vector<std::string> noZ, noCoupons;
  for (const DayAccount& d : a.days) {
    std::vector<std::string> crz, coo;
    std::int64_t gross = 0;
    for (const auto& z : d.zs) {
      crz.push_back(E(z.crz));
      coo.push_back(E(z.coo));
      gross += z.grossSales;
    }
    if (d.zs.empty() && (d.coupons > 0 || d.rpsLines > 0)) noZ.push_back(DayText(d.date));
    if (!d.zs.empty() && d.coupons == 0) noCoupons.push_back(DayText(d.date));
    const std::int64_t diff = d.Difference();
    html +=
        "<tr" + std::string(diff != 0 ? " class=\"diff\"" : "") + ">" + Cell(DayText(d.date)) +
        Cell(Joined(crz, "<br>")) + Cell(Joined(coo, "<br>")) +
        (d.zs.empty() ? Cell("sem redução Z") : Money(gross)) + Cell(IssqnTotalisers(d)) +
        Money(d.ZServices()) +
        Cell(
            std::to_string(d.rpsLines) +
                (d.rpsCancelledLines ? " (" + std::to_string(d.rpsCancelledLines) + " canc.)" : ""),
            true) +
        Money(d.batchValue) + Cell((diff != 0 ? "&#9888; " : "") + ReaisText(diff), true) + "</tr>";
  }
  html += "<tr class=\"total\"><td>Total</td><td></td><td></td>" + Money(a.zGross) + "<td></td>" +
          Money(a.zServices) + Count(a.batchLines) + Money(a.batchValue) +
          Money(a.batchValue - a.zServices) + "</tr></table></div>";
  html +=
      "<p class=\"note\">Valores em reais. Diferença = valor no lote − serviços na redução Z "
      "(soma dos totalizadores de ISSQN tributados, isentos, não tributados e de substituição), "
      "em centavos exatos.</p>";
  html += "<p><b>Dias com cupons e sem redução Z:</b> " +
          (noZ.empty() ? std::string("nenhum") : Joined(noZ, ", ")) + "<br>";
  html += "<b>Reduções Z sem cupons no dia:</b> " +
          (noCoupons.empty() ? std::string("nenhuma") : Joined(noCoupons, ", ")) + "</p></section>";
  return html;
}

std::string ChartsSection(const Account& a) {
  std::vector<std::string> labels;
  Series batch{"Lote RPS", "#2a5d8f", {}}, z{"Redução Z", "#e0a030", {}};
  for (const DayAccount& d : a.days) {
    labels.push_back(d.date.size() == 8 ? d.date.substr(6, 2) + "/" + d.date.substr(4, 2) : d.date);
    batch.values.push_back(d.batchValue);
    z.values.push_back(d.ZServices());
  }
  std::string html = "<section id=\"graficos\"><h2>Serviços por dia: lote e redução Z</h2>";
  html += BarChart("Valor dos serviços por dia", labels, {batch, z});
  std::vector<std::string> codes;
  Series byCode{"Valor dos serviços", "#2a5d8f", {}};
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

std::string CodeTable(const std::vector<CodeRateAccount>& groups, bool withIss) {
  std::string html =
      "<div class=\"wrap\"><table><tr><th>Código do serviço</th><th>Alíquota</th>"
      "<th class=\"n\">Linhas RPS</th><th class=\"n\">Valor dos serviços</th>" +
      std::string(withIss ? "<th class=\"n\">ISS</th>" : "") + "</tr>";
  std::int64_t lines = 0, value = 0, iss = 0;
  for (const CodeRateAccount& c : groups) {
    html += "<tr>" + Cell(E(c.serviceCode)) + Cell(RateText(c.rate)) + Count(c.lines) +
            Money(c.value) + (withIss ? Money(c.Iss()) : "") + "</tr>";
    lines += c.lines;
    value += c.value;
    iss += c.Iss();
  }
  html += "<tr class=\"total\"><td>Total</td><td></td>" + Count(lines) + Money(value) +
          (withIss ? Money(iss) : "") + "</tr></table></div>";
  return html;
}

std::string CodesSection(const Account& a) {
  std::string html = "<section id=\"codigos\"><h2>Por código de serviço e alíquota</h2>";
  html += CodeTable(a.codes, true);
  html +=
      "<p class=\"note\">ISS = valor do grupo × alíquota, calculado sobre o total do grupo em "
      "centavos inteiros; meio centavo ou mais arredonda para cima.</p>";
  html += "<h2>Isentos e não tributados (alíquota zero)</h2>";
  html += a.exempt.empty() ? "<p>Nenhuma linha.</p>" : CodeTable(a.exempt, false);
  html += "</section>";
  return html;
}

std::string LeftOutSection(const Account& a) {
  std::string html =
      "<section id=\"fora\"><h2>O que ficou de fora do lote, e por quê</h2><div class=\"wrap\">"
      "<table><tr><th>Motivo</th><th class=\"n\">Cupons</th><th class=\"n\">Itens</th>"
      "<th class=\"n\">Valor dos itens</th></tr>";
  for (const LeftOutReason& r : a.leftOut) {
    html +=
        "<tr>" + Cell(E(r.reason)) + Count(r.coupons) + Count(r.items) + Money(r.value) + "</tr>";
  }
  html += "</table></div>";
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
        "informado:</p><div class=\"wrap\"><table><tr><th>Data</th><th>COO</th><th>CCF</th>"
        "<th>CPF/CNPJ no cupom</th></tr>";
    for (const auto& b : a.invalidBuyers) {
      html += "<tr>" + Cell(DayText(b.date)) + Cell(E(b.coo)) + Cell(E(b.ccf)) +
              Cell(FromRecord(b.number)) + "</tr>";
    }
    html += "</table></div>";
  }
  html += "<h2>Prazo de conversão (10 dias)</h2><p>";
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
      DayText(a.periodStart) + " a " + DayText(a.periodEnd) + " - " + FromRecord(a.serial) +
      "</title>";
  html += kStyle;
  html += "</head><body>";
  html += HeaderSection(a, header);
  html += DaysSection(a);
  html += ChartsSection(a);
  html += CodesSection(a);
  html += LeftOutSection(a);
  html += "</body></html>\n";
  return html;
}

}  // namespace vizod
