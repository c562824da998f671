#include "convert/rps_cross_check.h"

#include <bit>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace vizod {

namespace {

// The line's bytes but its situation, and its length: two lines that differ only there are one
// RPS cancelled (manual 2.8 c).
std::uint64_t DataHash(std::string_view line, std::uint64_t length) {
  const std::string_view before = line.substr(0, kSituationPos - 1);
  const std::string_view after = line.size() > kSituationPos ? line.substr(kSituationPos) : "";
  return KeyedHash(before) ^ std::rotl(KeyedHash(after), 23) ^ length * 0x9E3779B97F4A7C15ULL;
}

struct Earlier {
  char situation;
  bool sameData;
};

// What the prefeitura says of an RPS the line sends again, by the batch's function. A "C" line
// of an emission or re-issue file, and a line of a cancellation file that is not "C", have their
// own error (1600, 1602) and are not compared.
std::optional<Rule> JudgeResend(RpsFunction function, char situation, const Earlier& earlier) {
  const bool cancelled = earlier.situation == 'C';
  switch (function) {
    case RpsFunction::kUnstated:  // not given: RpsChecker makes it an emission
    case RpsFunction::kEmission:
      if (situation == 'C') return std::nullopt;
      if (cancelled && earlier.sameData) return Rule::kResentCancelled;
      if (earlier.sameData && situation == earlier.situation) return Rule::kResentUnchanged;
      return Rule::kReissueByEmission;
    case RpsFunction::kReissue:
      if (situation == 'C') return std::nullopt;
      if (cancelled && earlier.sameData) return Rule::kResentCancelled;
      if (earlier.sameData) return Rule::kReissueUnchanged;
      return Rule::kResentWithChanges;
    case RpsFunction::kCancellation:
      if (situation != 'C') return std::nullopt;
      if (cancelled && earlier.sameData) return Rule::kResentCancelled;
      if (!earlier.sameData) return Rule::kResentWithChanges;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

RpsCrossCheck::RpsCrossCheck() = default;
RpsCrossCheck::~RpsCrossCheck() = default;

void RpsCrossCheck::StartFile(std::string name, RpsFunction function) {
  files_.push_back(std::move(name));
  function_ = function;
  provider_.clear();
  providerKeys_ = nullptr;
  pending_.clear();
}

void RpsCrossCheck::TakeProvider(std::string_view im) {
  provider_.assign(im);
  providerKeys_ = nullptr;
}

std::string RpsCrossCheck::KeyText(std::string_view series, std::string_view line) const {
  return "série " + Quoted(series) + ", número " + std::string(Get(line, rps::Coupon::kNumber)) +
         ": ";
}

void RpsCrossCheck::TakeKey(RpsReporter& reporter, std::string_view series, std::int64_t number,
                            std::string_view line, std::uint64_t length) {
  // A value of 32 bits names the entry: past 2^32 - 1 keys (some 100 GB of batches) the rest
  // are not compared.
  if (files_.empty() || entries_.size() >= std::numeric_limits<std::uint32_t>::max()) return;
  const char situation = CharAt(line, kSituationPos);
  const Entry entry{static_cast<std::uint32_t>(files_.size() - 1), situation, true, reporter.Line(),
                    DataHash(line, length)};
  const auto next = static_cast<std::uint32_t>(entries_.size() + 1);
  if (providerKeys_ == nullptr) {
    auto found = keys_.find(provider_);
    if (found == keys_.end()) found = keys_.emplace(provider_, std::make_unique<RpsKeySet>()).first;
    providerKeys_ = found->second.get();
  }
  const std::uint32_t known = providerKeys_->Insert(series, number, next);
  if (known == 0) {
    entries_.push_back(entry);
    entries_.back().recorded = false;
    pending_.push_back({next - 1, entry});
  } else {
    pending_.push_back({known - 1, entry});
  }
  const Entry* earlier =
      known != 0 && entries_[known - 1].recorded ? &entries_[known - 1] : nullptr;
  if (earlier == nullptr) {
    // Only a re-issue asks for an RPS sent before, and only the files given can tell.
    const bool reissue = function_ == RpsFunction::kReissue && situation != 'C';
    if (reissue && providersBefore_.count(provider_) != 0) {
      reporter.Report(Rule::kReissueOfUnsent, KeyText(series, line) +
                                                  "em nenhum arquivo aceito antes deste, da "
                                                  "inscrição " +
                                                  provider_);
    }
    return;
  }
  const std::optional<Rule> rule =
      JudgeResend(function_, situation, {earlier->situation, earlier->data == entry.data});
  if (rule) {
    reporter.Report(*rule, KeyText(series, line) + "linha " + std::to_string(earlier->line) +
                               " de " + files_[earlier->file] + " e linha " +
                               std::to_string(entry.line) + " de " + files_.back());
  }
}

void RpsCrossCheck::FinishFile(bool accepted) {
  if (accepted) {
    for (const Change& change : pending_) entries_[change.entry] = change.to;
  }
  pending_.clear();
  providersBefore_.insert(provider_);
}

}  // namespace vizod
