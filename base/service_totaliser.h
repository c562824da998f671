#pragma once

#include <string_view>

namespace vizod {

// Whether a partial totaliser code of the COTEPE file belongs to a service (ISSQN) rather than to
// goods (ICMS): a taxed slot "xxSnnnn", or the substitution, exempt and non-levied "FSn", "ISn",
// "NSn". The dump builder that writes the totalisers and the conversion that reads them must agree
// on it, so it is written once, here.
inline bool IsServiceTotaliser(std::string_view code) {
  if (code.size() >= 3 && code[2] == 'S') return true;
  const std::string_view kind = code.substr(0, 2);
  return kind == "IS" || kind == "FS" || kind == "NS";
}

}  // namespace vizod
