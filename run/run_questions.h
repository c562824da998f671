#pragma once

#include <optional>
#include <string>

#include "convert/provider_regime.h"
#include "register/rps_register.h"

namespace vizod {

// What a run may have to ask the user about the register of RPS. A user interface that cannot
// ask answers nothing.
class RunQuestions {
 public:
  virtual ~RunQuestions() = default;
  // The provider's regime, asked once for an IM whose register keeps none; `question` says why.
  // Nothing when the user does not say: the run then writes as for another regime and warns.
  virtual std::optional<ProviderRegime> AskRegime(const std::string& /*im*/,
                                                  const std::string& /*question*/) {
    return std::nullopt;
  }
  // Whether an earlier batch that covers days of the period was sent and accepted ("Sim": true,
  // "Não": false); `question` asks it. Nothing when the user does not say, which stops the run.
  virtual std::optional<bool> AskBatchSent(const BatchOfIm& /*batch*/,
                                           const std::string& /*question*/) {
    return std::nullopt;
  }
};

}  // namespace vizod
