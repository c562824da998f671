#pragma once

// The look across files: batches that go to the prefeitura one after the other. An RPS is named by
// its provider's registration, its series and its number for good (manual 2.4, 2.8), and what a
// batch may do with an RPS sent before depends on the batch's function:
// - emission: an RPS sent before may not come again, changed (1604) or not (224, an error by
//   2.8 b);
// - re-issue: only an RPS sent before (1609), and changed (1620 when it is not); the prefeitura
//   then cancels its NFS-e and issues another (alert 217);
// - cancellation: the line sent before with its situation turned to "C" and nothing else changed
//   (else 217).
// An RPS whose NFS-e an earlier file cancelled, sent again unchanged, is 223. A file the
// prefeitura would reject records nothing (2.9 a): later files are compared with what the
// accepted files recorded.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/rps_finding.h"
#include "convert/rps_key.h"
#include "convert/rps_rules.h"

namespace vizod {

// The RPS keys of every batch checked so far, in the order they would be sent. One file is
// checked at a time (RpsChecker's constructor that takes it starts the file, its Finish ends it).
class RpsCrossCheck {
 public:
  RpsCrossCheck();
  ~RpsCrossCheck();
  RpsCrossCheck(const RpsCrossCheck&) = delete;
  RpsCrossCheck& operator=(const RpsCrossCheck&) = delete;

  // The keys taken from now on are those of the file `name`, sent for `function`.
  void StartFile(std::string name, RpsFunction function);
  // The provider's registration, from the header (positions 5-12 as they stand).
  void TakeProvider(std::string_view im);

  // A key seen for the first time in the current file, on the reporter's current line, whose
  // bytes are `line` (as kept) of `length`.
  void TakeKey(RpsReporter& reporter, std::string_view series, std::int64_t number,
               std::string_view line, std::uint64_t length);

  // Ends the current file: what it did to its keys is recorded only when it was `accepted`.
  void FinishFile(bool accepted);

 private:
  struct Entry {
    std::uint32_t file = 0;
    char situation = 0;
    bool recorded = false;  // by an accepted file; else the key is as if never sent
    std::int64_t line = 0;
    std::uint64_t data = 0;  // hash of the line but its situation
  };
  struct Change {
    std::uint32_t entry;
    Entry to;
  };

  std::string KeyText(std::string_view series, std::string_view line) const;

  // Per registration; each key's value is its entry's index + 1.
  std::map<std::string, std::unique_ptr<RpsKeySet>, std::less<>> keys_;
  std::vector<Entry> entries_;
  std::vector<Change> pending_;  // the current file's, until it ends
  std::vector<std::string> files_;
  std::set<std::string, std::less<>> providersBefore_;  // of the files before the current one
  std::string provider_;
  RpsKeySet* providerKeys_ = nullptr;  // the current file's provider's, once it has a key
  RpsFunction function_ = RpsFunction::kUnstated;
};

}  // namespace vizod
