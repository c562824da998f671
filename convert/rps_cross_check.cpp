#include "convert/rps_cross_check.h"

#include <bit>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "convert/rps_rules.h"

namespace vizod {

namespace {

// The line's bytes but its situation, and its length: two lines that differ only there are one
// RPS cancelled (manual 2.8 c).
std::uint64_t DataHash(std::string_view line, std::uint64_t length) {
  const std::string_view before = line.substr(0, kSituationPos - 1);
  const std::string_view after = line.size() > kSituationPos ? line.substr(kSituationPos) : "";
  return KeyedHash(before) ^ std::rotl(KeyedHash(after), 23) ^ length * 0x9E3779B97F4A7C15ULL;
}

}  // namespace

RpsCrossCheck::RpsCrossCheck() = default;
RpsCrossCheck::~RpsCrossCheck() = default;

void RpsCrossCheck::StartFile(std::string name) {
  files_.push_back(std::move(name));
}

void RpsCrossCheck::TakeKey(RpsReporter& reporter, std::string_view series, std::int64_t number,
                            std::string_view line, std::uint64_t length) {
  // A value of 32 bits names the entry: past 2^32 - 1 keys (some 100 GB of batches) the rest
  // are not compared.
  if (files_.empty() || entries_.size() >= std::numeric_limits<std::uint32_t>::max()) return;
  const Entry entry{static_cast<std::uint32_t>(files_.size() - 1), CharAt(line, kSituationPos),
                    reporter.Line(), DataHash(line, length)};
  const std::uint32_t known =
      keys_.Insert(series, number, static_cast<std::uint32_t>(entries_.size() + 1));
  if (known == 0) {
    entries_.push_back(entry);
    return;
  }
  Entry& earlier = entries_[known - 1];
  const bool sameData = earlier.data == entry.data;
  std::optional<Rule> rule;
  if (sameData && earlier.situation == entry.situation) {
    rule = Rule::kResentUnchanged;
  } else if (!sameData || entry.situation != 'C') {
    rule = Rule::kResentWithChanges;
  }  // else only the situation became C: the manual's way to cancel an RPS sent before
  if (rule) {
    reporter.Report(*rule, "série " + Quoted(series) + ", número " +
                               std::string(Get(line, rps::Coupon::kNumber)) + ": linha " +
                               std::to_string(earlier.line) + " de " + files_[earlier.file] +
                               " e linha " + std::to_string(entry.line) + " de " + files_.back());
  }
  earlier = entry;
}

}  // namespace vizod
