#pragma once

// How the account's figures are written for a reader in Brazil.

#include <cstdint>
#include <string>
#include <string_view>

namespace vizod {

// Centavos as reais with a decimal comma and a point between thousands: "1.234,56", "-0,01".
std::string ReaisText(std::int64_t centavos);
// Centavos with a decimal comma alone, as a spreadsheet reads a number: "1234,56".
std::string DecimalCommaText(std::int64_t centavos);
// AAAAMMDD as DD/MM/AAAA; any other text as it stands.
std::string DayText(std::string_view yyyymmdd);
// A rate in hundredths of a percent ("0500") as "5,00%".
std::string RateText(std::string_view hundredths);
// A CNPJ's fourteen digits as "45.997.418/0001-53"; any other text as it stands.
std::string CnpjText(std::string_view digits);
// "AAAAMM" as "novembro de 2026".
std::string MonthText(std::string_view yyyymm);
// UTF-8 text made safe inside HTML elements and attribute values.
std::string HtmlEscaped(std::string_view text);

}  // namespace vizod
