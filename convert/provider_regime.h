#pragma once

// The provider's tax regime and the dates from which a regime may no longer send its services to
// São Paulo's own NFS-e system, in one table with the rule that sets each date.

#include <optional>
#include <string>
#include <string_view>

namespace vizod {

enum class ProviderRegime {
  kOther,    // any regime the city's system still takes (Lucro Presumido, Lucro Real, ...)
  kSimples,  // Simples Nacional, ME or EPP
  kMei,      // Microempreendedor Individual
};

// From `firstDay` (AAAAMMDD) on, a service of a provider of `regime` is issued only as an NFS-e
// of the national standard (Emissor Nacional), never through an RPS batch of the city.
struct RegimeBar {
  ProviderRegime regime;
  int firstDay;
  int code;            // the prefeitura's error for it in the batch manual; 0 when it has none
  const char* source;  // the rule, as the user reads it
};

// The bar of `regime`, or nothing when it may still send RPS batches.
std::optional<RegimeBar> BarOfRegime(ProviderRegime regime);

// The regime an option names: "simples", "mei" or "outro" ("normal" too), any case.
std::optional<ProviderRegime> ParseRegime(std::string_view text);

// What ParseRegime takes, for a usage line: "simples|mei|outro".
const char* RegimeChoices();

// The regime in the user's words: "Simples Nacional (ME/EPP)", "MEI", "outro regime".
const char* RegimeName(ProviderRegime regime);

// "01/11/2026" for 20261101.
std::string BarDayText(const RegimeBar& bar);

}  // namespace vizod
