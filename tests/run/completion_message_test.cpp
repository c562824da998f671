/*
 * Tests that CompletionMessage and CompletionSummary turn a conversion outcome into the
 * CRLF-separated text shown at the end of a run, and that FormatReais writes centavos as reais.
 * The builders Error, Alert and Report make RpsCheckReport values with fixed codes and texts, so
 * the expected strings can be written out by hand. A report's counts are set apart from its
 * findings list, so the expected verdicts quote the counts while the listed lines come from the
 * findings. Each table row runs under SCOPED_TRACE so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run/run_messages.h"

namespace vizod {
namespace {

// Each error finding renders as "Linha N: Erro 215: repetido" in the expected texts.
RpsFinding Error(std::int64_t line) {
  return {line, RpsSeverity::kError, 215, "repetido"};
}

// Alerts are counted in the verdict but never listed line by line in any expected text.
RpsFinding Alert(std::int64_t line) {
  return {line, RpsSeverity::kAlert, 337, "CPF"};
}

// The counts are taken as given and not derived from the findings, so a case may count more errors
// than it lists.
RpsCheckReport Report(std::int64_t errors, std::int64_t alerts, std::vector<RpsFinding> findings) {
  RpsCheckReport report;
  report.errors = errors;
  report.alerts = alerts;
  report.findings = std::move(findings);
  return report;
}

TEST(CompletionMessage, AddsTheVerdictOnlyWhenTheCheckFoundSomething) {
  struct Case {
    const char* name;
    RpsCheckReport check;
    std::string expected;
  };
  const std::string written = "Gerado o arquivo /out/RPS_1.TXT";
  const Case cases[] = {
      {"nothing found: the message as it always was", {}, written},
      {"alerts: their count and how to read them", Report(0, 2, {Alert(3), Alert(9)}),
       written + "\r\n\r\nA prefeitura aceitaria o arquivo: 0 erros, 2 alertas."
                 "\r\nPara ler os alertas: vizod-cli check /out/RPS_1.TXT"},
      {"errors: the verdict and the first five errors",
       Report(7, 1,
              {Error(2), Alert(3), Error(4), Error(5), Error(6), Error(7), Error(8), Error(9)}),
       written + "\r\n\r\nA prefeitura rejeitaria o arquivo: 7 erros, 1 alerta."
                 "\r\nLinha 2: Erro 215: repetido\r\nLinha 4: Erro 215: repetido"
                 "\r\nLinha 5: Erro 215: repetido\r\nLinha 6: Erro 215: repetido"
                 "\r\nLinha 7: Erro 215: repetido"
                 "\r\nPara ver todas as ocorrências: vizod-cli check /out/RPS_1.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the check differs between cases, so an empty report leaves the plain "Gerado o arquivo"
    // line with nothing appended.
    ConversionOutcome outcome;
    outcome.check = c.check;
    EXPECT_EQ(CompletionMessage("/out/RPS_1.TXT", outcome), c.expected);
  }
}

TEST(CompletionSummary, TellsWhatTheFileHoldsTheVerdictAndWhereTheDumpsAre) {
  struct Case {
    const char* name;
    RpsCheckReport check;
    CapturedDumps dumps;
    std::string verdictAndDumps;
  };
  const Case cases[] = {
      {"accepted, manual: no dumps named",
       {},
       {},
       "A prefeitura aceitaria o arquivo: 0 erros, 0 alertas."},
      {"accepted with alerts",
       Report(0, 2, {Alert(3), Alert(9)}),
       {},
       "A prefeitura aceitaria o arquivo: 0 erros, 2 alertas."
       "\r\nPara ler os alertas: vizod-cli check /out/RPS_1.TXT"},
      {"automatic: the captured dumps",
       {},
       {"/prog/MF.BIN", "/prog/MFD.BIN"},
       "A prefeitura aceitaria o arquivo: 0 erros, 0 alertas."
       "\r\n\r\nBinários capturados:\r\n   MF: /prog/MF.BIN\r\n   MFD: /prog/MFD.BIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionOutcome outcome;
    // These fixed fields give the expected header: 123456 centavos shows as "R$ 1.234,56", and
    // "20261101" shows as "01/11/2026".
    outcome.coupons = 12;
    outcome.detailLines = 14;
    outcome.servicesTotal = 123456;
    outcome.periodStart = "20261101";
    outcome.periodEnd = "20261130";
    outcome.check = c.check;
    EXPECT_EQ(CompletionSummary("/out/RPS_1.TXT", outcome, c.dumps),
              "Gerado o arquivo /out/RPS_1.TXT\r\n\r\n"
              "Período: 01/11/2026 a 30/11/2026\r\n"
              "Cupons lidos: 12\r\nLinhas de RPS: 14\r\n"
              "Total dos serviços: R$ 1.234,56\r\n\r\n" +
                  c.verdictAndDumps);
  }
}

// A batch the prefeitura would reject, and a period without services, each get a message of their
// own rather than the summary of a good batch.
TEST(CompletionSummary, RejectedBatchAndPeriodWithoutServicesSaySo) {
  // A rejected batch replaces the whole header. With 7 errors counted and six found, the first
  // five are listed, and the summary ends with where the file is.
  ConversionOutcome rejected;
  rejected.coupons = 12;
  rejected.detailLines = 14;
  rejected.check = Report(7, 0, {Error(2), Error(4), Error(5), Error(6), Error(7), Error(8)});
  EXPECT_EQ(CompletionSummary("/out/RPS_1.TXT", rejected, {}),
            "O arquivo foi gravado, mas a prefeitura o rejeitaria: 7 erros."
            "\r\nLinha 2: Erro 215: repetido\r\nLinha 4: Erro 215: repetido"
            "\r\nLinha 5: Erro 215: repetido\r\nLinha 6: Erro 215: repetido"
            "\r\nLinha 7: Erro 215: repetido"
            "\r\n\r\nNão envie este arquivo: corrija o que os erros apontam e gere o lote de novo. "
            "Para ver todas as ocorrências: vizod-cli check /out/RPS_1.TXT"
            "\r\n\r\nO arquivo está em: /out/RPS_1.TXT");

  ConversionOutcome empty;
  empty.coupons = 3;
  empty.periodStart = "20261101";
  empty.periodEnd = "20261130";
  empty.check = Report(1, 0, {Error(1)});  // a file without RPS lines is refused
  const std::string advice =
      ", e não há RPS a enviar à prefeitura.\r\nNão envie o arquivo gravado sem RPS "
      "(/out/RPS_1.TXT). Se a loja prestou serviços nesse período, confira as datas e a "
      "impressora escolhida.";
  // With 3 coupons read, the text says none of them holds a service item, and the captured dumps
  // still follow the advice.
  EXPECT_EQ(CompletionSummary("/out/RPS_1.TXT", empty, {"/prog/MF.BIN", "/prog/MFD.BIN"}),
            "Não houve serviços no período de 01/11/2026 a 30/11/2026: nenhum dos 3 cupons lidos "
            "tem item de serviço" +
                advice +
                "\r\n\r\nBinários capturados:\r\n   MF: /prog/MF.BIN\r\n   MFD: /prog/MFD.BIN");
  // With no coupons at all, the reason changes to the printer having emitted none in the period;
  // the advice stays the same.
  empty.coupons = 0;
  EXPECT_EQ(CompletionSummary("/out/RPS_1.TXT", empty, {}),
            "Não houve serviços no período de 01/11/2026 a 30/11/2026: a impressora não emitiu "
            "cupons nele" +
                advice);
}

TEST(CompletionSummary, ReaisInBrazilianForm) {
  // Dots group thousands and a comma precedes the two centavo digits, so 100000 gives "R$
  // 1.000,00". The minus sign goes before "R$". INT64_MIN, whose magnitude has no positive int64,
  // still prints its full value.
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "R$ 0,00"},
      {5, "R$ 0,05"},
      {99, "R$ 0,99"},
      {100000, "R$ 1.000,00"},
      {99999999, "R$ 999.999,99"},
      {123456789012, "R$ 1.234.567.890,12"},
      {-150, "-R$ 1,50"},
      {INT64_MIN, "-R$ 92.233.720.368.547.758,08"},
  };
  for (const auto& [centavos, text] : cases) EXPECT_EQ(FormatReais(centavos), text) << centavos;
}

}  // namespace
}  // namespace vizod
