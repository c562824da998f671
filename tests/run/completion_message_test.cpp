#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run/run_messages.h"

namespace vizod {
namespace {

RpsFinding Error(std::int64_t line) {
  return {line, RpsSeverity::kError, 215, "repetido"};
}

RpsFinding Alert(std::int64_t line) {
  return {line, RpsSeverity::kAlert, 337, "CPF"};
}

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
      {"rejected: the first errors",
       Report(7, 0, {Error(2), Error(4), Error(5), Error(6), Error(7), Error(8)}),
       {},
       "A prefeitura rejeitaria o arquivo: 7 erros, 0 alertas."
       "\r\nLinha 2: Erro 215: repetido\r\nLinha 4: Erro 215: repetido"
       "\r\nLinha 5: Erro 215: repetido\r\nLinha 6: Erro 215: repetido"
       "\r\nLinha 7: Erro 215: repetido"
       "\r\nPara ver todas as ocorrências: vizod-cli check /out/RPS_1.TXT"},
      {"automatic: the captured dumps",
       {},
       {"/prog/MF.BIN", "/prog/MFD.BIN"},
       "A prefeitura aceitaria o arquivo: 0 erros, 0 alertas."
       "\r\n\r\nBinários capturados:\r\n   MF: /prog/MF.BIN\r\n   MFD: /prog/MFD.BIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionOutcome outcome;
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

TEST(CompletionSummary, ReaisInBrazilianForm) {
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
