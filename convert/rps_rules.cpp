/*
 * Maps each Rule to its row of code, severity, message and source, records findings against those
 * rows, and holds the small helpers the rule checks share for dates and message text. ReportAt is
 * the one path a finding takes: it looks the rule up by its enum value, counts it by severity,
 * then builds the message and passes it to the handler and to the report's kept list. The
 * static_assert ties the table to the enum, so a Rule added or moved without its row in the same
 * place stops the build.
 */
#include "convert/rps_rules.h"

#include <chrono>
#include <cstdio>

namespace vizod {

namespace {

// A row's rule is also its index in kRuleTable. Code is not unique: kNoTrailer and
// kTrailerWithoutLineEnd both carry 905, and every rule without a code of the manual carries 0, so
// only the rule identifies a row.
struct RuleRow {
  Rule rule;
  int code;
  RpsSeverity severity;
  const char* text;
  const char* statedIn = "";  // for a rule without a code of its own
};

constexpr RpsSeverity kError = RpsSeverity::kError;
constexpr RpsSeverity kAlert = RpsSeverity::kAlert;

// The prefeitura's rules for layout 001 that need none of its registers, with the codes of its
// manual ("Arquivo de Envio de RPS em Lote", version 3.20, items 5.1 and 5.2). A rule stated
// without a code has code 0 and where it is stated. A new version of the manual changes this
// table; the regimes' dates are in provider_regime.cpp.
constexpr RuleRow kRuleTable[] = {
    {Rule::kHeaderType, 101, kError,
     "a primeira linha deve ser o cabeçalho: registro tipo 1, versão 001"},
    {Rule::kHeaderVersion, 102, kError, "versão do arquivo no cabeçalho deve ser 001"},
    {Rule::kHeaderStartInvalid, 103, kError,
     "data inicial do cabeçalho (posições 13 a 20) deve ser uma data válida AAAAMMDD"},
    {Rule::kHeaderStartTooEarly, 104, kError,
     "data inicial do cabeçalho não pode ser anterior a 01/06/2006"},
    {Rule::kHeaderEndInvalid, 105, kError,
     "data final do cabeçalho (posições 21 a 28) deve ser uma data válida AAAAMMDD"},
    {Rule::kHeaderEndTooEarly, 106, kError,
     "data final do cabeçalho não pode ser anterior a 01/06/2006"},
    {Rule::kHeaderEndAfterToday, 107, kError,
     "data final do cabeçalho não pode ser posterior a hoje: gere o arquivo após o fim do "
     "período"},
    {Rule::kHeaderEndBeforeStart, 108, kError,
     "data final do cabeçalho deve ser igual ou posterior à data inicial"},
    {Rule::kHeaderImZeros, 109, kError,
     "inscrição municipal do cabeçalho (posições 5 a 12) só com zeros: não há prestador com ela; "
     "informe a inscrição do estabelecimento"},
    {Rule::kHeaderIm, 111, kError,
     "inscrição municipal do cabeçalho (posições 5 a 12) deve ter só algarismos"},
    {Rule::kHeaderTooLong, 112, kError, "cabeçalho com caracteres além da posição 28: remova-os"},
    {Rule::kHeaderStartAfterToday, 113, kError,
     "data inicial do cabeçalho não pode ser posterior a hoje"},
    {Rule::kRecordType, 201, kError,
     "tipo de registro inválido nesta posição: entre o cabeçalho e o rodapé só há linhas "
     "tipo 2 ou 3"},
    {Rule::kNoDetailLines, 202, kError,
     "arquivo sem linhas de detalhe: não há RPS a enviar (verifique os finais de linha CR LF)"},
    {Rule::kRpsType, 205, kError, "tipo do RPS (posições 2 a 6) deve ser \"RPS-C\""},
    {Rule::kSituation, 206, kError,
     "situação do RPS (posição 32) deve ser T (normal) ou C (cancelado)"},
    {Rule::kDateOutsidePeriod, 207, kError,
     "data de emissão fora do período do cabeçalho: corrija a data ou o período"},
    {Rule::kIssRetained, 210, kError,
     "ISS retido (posição 72) deve ser 1 (retido pelo tomador) ou 2 (sem retenção)"},
    {Rule::kBuyerNotZero, 212, kError,
     "com indicador 3 (CPF não informado) o CPF/CNPJ do tomador deve ser só zeros"},
    {Rule::kBuyerIndicator, 213, kError,
     "indicador de CPF/CNPJ (posição 73) deve ser 1 (CPF), 2 (CNPJ) ou 3 (não informado)"},
    {Rule::kDuplicateRps, 215, kError,
     "RPS em duplicidade: série e número já usados; cada RPS precisa de série e número "
     "próprios"},
    {Rule::kResentWithChanges, 217, kAlert,
     "RPS reenviado com alterações: a prefeitura cancelará a NFS-e já emitida para ele e emitirá "
     "outra; para só cancelá-lo, mude apenas a situação para C"},
    {Rule::kServiceCodeTooHigh, 222, kError, "código de serviço deve ser no máximo 9000"},
    // Listed among the alerts (5.2), but item 2.8 b) of this version makes an RPS sent again
    // unchanged an error: the stricter reading never passes a batch the prefeitura refuses.
    {Rule::kResentCancelled, 223, kError,
     "RPS já cancelado por um arquivo anterior, sem alterações: a NFS-e dele está cancelada e o "
     "RPS não será processado; retire-o do arquivo"},
    {Rule::kResentUnchanged, 224, kError,
     "RPS já enviado em outro arquivo, sem alterações: a prefeitura aponta erro no reenvio "
     "(item 2.8 b do manual); retire-o deste arquivo"},
    {Rule::kRate, 227, kError, "alíquota (posições 68 a 71) deve ter só algarismos"},
    {Rule::kRpsNumber, 228, kError, "número do RPS (posições 12 a 23) deve ter só algarismos"},
    {Rule::kCnpjCheckDigits, 302, kError,
     "CNPJ do tomador com dígitos verificadores errados: corrija-o ou use o indicador 3"},
    {Rule::kServicesValue, 303, kError,
     "valor dos serviços (posições 33 a 47) deve ter só algarismos, em centavos, sem sinal"},
    {Rule::kDeductionsAboveValue, 304, kError,
     "valor das deduções não pode ser maior que o valor dos serviços"},
    {Rule::kDeductionsValue, 305, kError,
     "valor das deduções (posições 48 a 62) deve ter só algarismos, em centavos, sem sinal"},
    {Rule::kServiceCodeMissing, 310, kError, "código de serviço não informado (só zeros)"},
    {Rule::kRetentionWithoutBuyer, 311, kError,
     "ISS retido pelo tomador exige o tomador identificado: informe o CNPJ ou use 2 (sem "
     "retenção)"},
    {Rule::kIssueDateInvalid, 312, kError,
     "data de emissão (posições 24 a 31) deve ser uma data válida AAAAMMDD"},
    {Rule::kIssueDateAfterToday, 313, kError, "data de emissão não pode ser posterior a hoje"},
    {Rule::kIssueDateTooEarly, 314, kError, "data de emissão não pode ser anterior a 01/06/2006"},
    {Rule::kRpsNumberMissing, 315, kError, "número do RPS não informado (só zeros)"},
    {Rule::kDescriptionMissing, 322, kError,
     "discriminação dos serviços (a partir da posição 88) em branco: descreva o serviço"},
    {Rule::kServiceCode, 333, kError,
     "código de serviço (posições 63 a 67) deve ter só algarismos"},
    {Rule::kCpfCheckDigits, 337, kAlert,
     "CPF do tomador com dígitos verificadores errados: o tomador não terá crédito"},
    {Rule::kDescriptionTooLong, 341, kError,
     "linha longa demais: a discriminação passa do limite de caracteres que a prefeitura "
     "aceita"},
    {Rule::kMeiBarred, 359, kError,
     "prestador MEI: emissão por prestadores MEI não permitida desde 01/09/2023; emita a NFS-e "
     "de padrão nacional (Emissor Nacional) e retire a linha do lote"},
    {Rule::kBuyerNumber, 360, kError,
     "CPF/CNPJ do tomador (posições 74 a 87) inválido: só algarismos, CPF com 11 e CNPJ com 14, "
     "não só zeros"},
    {Rule::kDeductionsOnCoupon, 391, kError,
     "linha de cupom (tipo 3) não admite deduções: o valor das deduções deve ser zero"},
    {Rule::kIntermediaryAfterCoupon, 507, kError,
     "registro tipo 5 (intermediário) após uma linha de cupom: o recibo tipo RPS-C não permite "
     "identificação do intermediário; retire a linha"},
    {Rule::kRetentionByIntermediary, 517, kError,
     "ISS retido pelo intermediário (3) não cabe em cupom: use 1 ou 2"},
    {Rule::kTrailerCount, 902, kError,
     "número de linhas de detalhe do rodapé não confere com as linhas do arquivo"},
    {Rule::kTrailerServices, 903, kError,
     "valor total dos serviços do rodapé não confere com a soma das linhas"},
    {Rule::kTrailerDeductions, 904, kError,
     "valor total das deduções do rodapé não confere com a soma das linhas"},
    {Rule::kNoTrailer, 905, kError,
     "rodapé (registro tipo 9) não encontrado no fim do arquivo (verifique os finais de linha "
     "CR LF)"},
    {Rule::kTrailerWithoutLineEnd, 905, kError,
     "rodapé sem CR LF no fim da linha: a prefeitura não o encontra; termine a última linha com "
     "CR LF"},
    {Rule::kLinesAfterTrailer, 906, kAlert,
     "linhas após o rodapé: a prefeitura as ignora; remova-as ou mova o rodapé para o fim"},
    {Rule::kTrailerCountInvalid, 908, kError,
     "número de linhas de detalhe do rodapé (posições 2 a 8) deve ter só algarismos"},
    {Rule::kTrailerServicesInvalid, 909, kError,
     "valor total dos serviços do rodapé (posições 9 a 23) deve ter só algarismos"},
    {Rule::kTrailerDeductionsInvalid, 910, kError,
     "valor total das deduções do rodapé (posições 24 a 38) deve ter só algarismos"},
    {Rule::kTrailerTooLong, 911, kError, "rodapé com caracteres além da posição 38: remova-os"},
    {Rule::kCancelOutsideCancellation, 1600, kError,
     "situação C (cancelado) fora de um arquivo de cancelamento: o cancelamento de notas não "
     "pode ser realizado por este meio; cancele-o num arquivo de cancelamento "
     "(..._CANCELAMENTO.TXT) ou retire a linha"},
    {Rule::kNotCancelInCancellation, 1602, kError,
     "arquivo de cancelamento com uma linha que não é de situação C: somente registro do tipo "
     "cancelamento é permitido nessa funcionalidade"},
    {Rule::kReissueByEmission, 1604, kError,
     "RPS já enviado em outro arquivo, com outros dados: a reemissão de notas não pode ser "
     "realizada pela emissão; envie-o num arquivo de reemissão (..._REEMISSAO.TXT)"},
    {Rule::kReissueOfUnsent, 1609, kError,
     "reemissão de um RPS que nenhum arquivo anterior converteu: somente RPS já utilizados podem "
     "ser reemitidos; envie-o num arquivo de emissão"},
    {Rule::kRetentionByPerson, 1616, kError,
     "ISS retido pelo tomador (1) com tomador pessoa física (CPF): pessoa física não pode ser "
     "responsável tributário; use 2 (sem retenção)"},
    {Rule::kReissueUnchanged, 1620, kError,
     "RPS já enviado em outro arquivo, sem alterações: não será processado para reemissão; "
     "retire-o do arquivo"},
    {Rule::kSimplesBarred, 0, kError,
     "prestador do Simples Nacional (ME/EPP): serviços desta data em diante só em NFS-e de padrão "
     "nacional (Emissor Nacional), não em lote de RPS; retire a linha do lote"},
    {Rule::kFileTooLarge, 0, kError,
     "arquivo maior que 10 MB (10.485.760 bytes): a prefeitura não o recebe; divida o período "
     "em arquivos menores",
     "item 2.1 do manual"},
    {Rule::kControlByte, 0, kError,
     "caractere de controle dentro da linha (CR ou LF soltos, tabulação, outros abaixo de 32 ou "
     "127): o arquivo é texto ISO-8859-1; na discriminação a quebra de linha se escreve \"|\"",
     "itens 2.1 e 3.5 do manual"},
    {Rule::kNoIsoCharacter, 0, kError,
     "byte de 128 a 159, sem caractere em ISO-8859-1 (travessão, aspas curvas ou € do "
     "Windows-1252): troque-o por um caractere do ISO-8859-1",
     "item 2.1 do manual"},
    {Rule::kLineNotChecked, 0, RpsSeverity::kNotChecked,
     "registro tipo 2 ou 5 (RPS e RPS-M) não verificado por este programa: confira-o no sistema "
     "da prefeitura"},
};

// True only when row i holds the rule whose value is i for every row, and the table has exactly
// one row per Rule up to kLineNotChecked, the last enumerator; a row put out of order or left out
// makes it false at compile time.
constexpr bool TableFollowsTheRules() {
  for (std::size_t i = 0; i < std::size(kRuleTable); ++i) {
    if (static_cast<std::size_t>(kRuleTable[i].rule) != i) return false;
  }
  return std::size(kRuleTable) == static_cast<std::size_t>(Rule::kLineNotChecked) + 1;
}
static_assert(TableFollowsTheRules(), "one row per rule, in the order of Rule");

// Indexes the table directly, which the static_assert makes right for every named Rule; rule must
// be one of those values.
const RuleRow& RowOf(Rule rule) {
  return kRuleTable[static_cast<std::size_t>(rule)];
}

}  // namespace

void RpsReporter::ReportAt(std::int64_t line, Rule rule, const std::string& detail,
                           std::string_view statedIn) {
  // Counting comes first and is unconditional, so errors, alerts and notChecked total every
  // finding, even after the kept list is full.
  const RuleRow& row = RowOf(rule);
  switch (row.severity) {
    case RpsSeverity::kError:
      ++report_.errors;
      break;
    case RpsSeverity::kAlert:
      ++report_.alerts;
      break;
    case RpsSeverity::kNotChecked:
      ++report_.notChecked;
      break;
  }
  // With no handler and the list full, the finding would reach nothing, so building its text is
  // skipped.
  if (!onFinding_ && report_.findings.size() >= RpsCheckReport::kKeptFindings) return;
  // A non-empty statedIn from the caller wins; an empty one falls back to the row's, which is
  // itself empty for most rules.
  RpsFinding finding{line, row.severity, row.code, row.text,
                     statedIn.empty() ? std::string_view(row.statedIn) : statedIn};
  // Example: a detail of "abc" turns the row's text into that text followed by " (abc)".
  if (!detail.empty()) finding.text += " (" + detail + ")";
  // The handler gets every finding, including those past the kept limit; the report keeps only the
  // first kKeptFindings.
  if (onFinding_) onFinding_(finding);
  if (report_.findings.size() < RpsCheckReport::kKeptFindings) {
    report_.findings.push_back(std::move(finding));
  }
}

// An AAAAMMDD field as the number AAAAMMDD, or 0 when it is no calendar date.
int DateValue(std::string_view field) {
  // NumberValue gives kNotANumber (-1) unless all eight characters are digits, and any eight
  // digits fit an int.
  const auto value = static_cast<int>(NumberValue<8>(field));
  // This turns both that -1 and an all-zero field into 0.
  if (value <= 0) return 0;
  // Split as AAAA, MM, DD: 20240229 gives 2024, 2, 29, a leap day that ok() accepts, while
  // 20230229, month 13 or day 0 fails ok() and returns 0.
  const std::chrono::year_month_day date{
      std::chrono::year{value / 10000},
      std::chrono::month{static_cast<unsigned>(value / 100 % 100)},
      std::chrono::day{static_cast<unsigned>(value % 100)}};
  return date.ok() ? value : 0;
}

// The reverse direction: a chrono date back to the AAAAMMDD number, so it compares with field
// values as a plain int; 2024-03-05 gives 20240305.
int DateValue(std::chrono::year_month_day date) {
  return static_cast<int>(date.year()) * 10000 +
         static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(date.day()));
}

// Turns AAAAMMDD into DD/MM/AAAA: 20240305 gives "05/03/2024".
std::string DateText(int value) {
  char text[16];
  // snprintf stops at the buffer's 16 bytes, so text always ends in a zero byte before it becomes
  // a std::string.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", value % 100, value / 100 % 100, value / 10000);
  return text;
}

// File bytes quoted in a message: anything but printable ASCII shows as "?".
std::string Quoted(std::string_view bytes) {
  std::string text = "\"";
  // The test fails for every byte of 127 or more whether char is signed (such bytes are negative)
  // or not, so each one shows as "?"; the bytes R, tab, S give "R?S" inside the quotes.
  for (char c : bytes) text += c >= 32 && c < 127 ? c : '?';
  return text + "\"";
}

// Only a count of exactly 1 takes the singular: 0 and 2 take `many`, so Plural(0, "linha",
// "linhas") gives "0 linhas".
std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace vizod
