#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vizod
