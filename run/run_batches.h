#pragma once

// The batches of a generation run: one emission batch per IM of the period's coupons, a re-issue
// and a cancellation file when the register says so, each file whole or none, and the register
// written with them.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/cotepe_to_rps.h"
#include "convert/provider_regime.h"
#include "run/run_questions.h"

namespace vizod {

// The register of RPS and what the user said for it.
struct RegisterChoices {
  // The register's folder (docs/register.md); empty for a run that neither reads nor keeps one.
  std::string folder;
  // The provider's regime for every IM of the run; without it, the one the register keeps, or
  // the one RunQuestions::AskRegime gets.
  std::optional<ProviderRegime> regime;
  // What the user said of earlier batches: each named by its file's name, its number in the
  // register or "todos" (every one), and whether it was sent and accepted.
  std::vector<std::pair<std::string, bool>> batchesSent;
};

struct BatchesRequest {
  std::string cotepePath;
  // The emission batch's path when the period has one IM; with several, each IM's batch is named
  // from it with "_IM" and the IM's digits after the serial.
  std::string rpsPath;
  std::string serial;  // trimmed
  // The printer's users (their numbers in the MF) and their IMs as the device library read
  // them; a user without IM is absent or empty.
  std::map<int, std::string> userIms;
  ConversionOptions options;
  RegisterChoices choices;
  // Told as the batches are written, for the tests of what a crash at each step leaves: every
  // file made in its temporary file; the register's records written; every file in place.
  enum class Step { kFilesMade, kRecorded, kInPlace };
  std::function<void(Step)> atStep = nullptr;
};

struct BatchesOutcome {
  enum class End {
    kWritten,    // every file is written, and the register with them
    kStopped,    // `refusal` says why; nothing was written
    kAbandoned,  // ConversionOptions::abandonBeforeCommit said so; nothing was written
  };
  End end = End::kWritten;
  std::string refusal;
  // Every emission file, then the re-issue and cancellation files, with the counts of the
  // emission batches; what the check found over all of them.
  ConversionOutcome conversion;
  // The IMs of the period, in the order of their first coupon.
  std::vector<std::string> ims;
  // What the completion message tells beside the counts: the IMs and their files, the printer's
  // number, RPS sent before, re-issue and cancellation files, the regime's rule.
  std::vector<std::string> notes;
};

// Converts the COTEPE file into the run's batches and writes them. Throws UserError on a failure
// of the conversion or of the files.
BatchesOutcome WriteRunBatches(const BatchesRequest& request, RunQuestions& questions);

// "RPS_<serial>_IM<im>_..." from "RPS_<serial>_...": the batch of one IM of several.
std::string PathForIm(const std::string& rpsPath, const std::string& serial, const std::string& im);

// The path of the re-issue or cancellation file beside an emission batch.
std::string PathWithFunction(const std::string& rpsPath, std::string_view suffix);

}  // namespace vizod
