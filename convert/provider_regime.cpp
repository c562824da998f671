#include "convert/provider_regime.h"

#include <cstdio>

#include "base/text.h"

namespace vizod {

namespace {

// A change of rule is one row here.
constexpr RegimeBar kBars[] = {
    // Manual "Arquivo de Envio de RPS em Lote" 3.20, error 359: "Emissão por prestadores MEI não
    // permitida desde 01/09/2023" (Resolução CGSN nº 169/2022).
    {ProviderRegime::kMei, 20230901, 359, "Resolução CGSN nº 169/2022; erro 359 da prefeitura"},
    // The national NFS-e for every ME and EPP of the Simples Nacional; São Paulo's system takes
    // their RPS only for services up to 31/10/2026.
    {ProviderRegime::kSimples, 20261101, 0,
     "Resolução CGSN nº 191/2026; IN SF/SUREM nº 13/2026, art. 1º-A"},
};

struct RegimeWord {
  const char* word;
  ProviderRegime regime;
};

constexpr RegimeWord kWords[] = {
    {"simples", ProviderRegime::kSimples},
    {"mei", ProviderRegime::kMei},
    {"outro", ProviderRegime::kOther},
    {"normal", ProviderRegime::kOther},
};

}  // namespace

std::optional<RegimeBar> BarOfRegime(ProviderRegime regime) {
  for (const RegimeBar& bar : kBars) {
    if (bar.regime == regime) return bar;
  }
  return std::nullopt;
}

std::optional<ProviderRegime> ParseRegime(std::string_view text) {
  std::string lower;
  for (const char c : TrimmedView(text))
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  for (const RegimeWord& word : kWords) {
    if (lower == word.word) return word.regime;
  }
  return std::nullopt;
}

const char* RegimeChoices() {
  return "simples|mei|outro";
}

const char* RegimeName(ProviderRegime regime) {
  switch (regime) {
    case ProviderRegime::kSimples:
      return "Simples Nacional (ME/EPP)";
    case ProviderRegime::kMei:
      return "MEI";
    case ProviderRegime::kOther:
      break;
  }
  return "outro regime";
}

std::string BarDayText(const RegimeBar& bar) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", bar.firstDay % 100, bar.firstDay / 100 % 100,
                bar.firstDay / 10000);
  return text;
}

}  // namespace vizod
