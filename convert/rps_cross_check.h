#pragma once

// The look across files: batches that go to the prefeitura one after the other must not share an
// RPS key. Manual 2.8: an RPS sent again with other data makes the prefeitura cancel the NFS-e it
// issued for it and issue another (alert 217); the same RPS again is not processed (alert 224).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/rps_key.h"

namespace vizod {

class RpsReporter;

// The RPS keys of every batch checked so far, in the order they would be sent. One file is
// checked at a time (RpsChecker's constructor that takes it starts the file).
class RpsCrossCheck {
 public:
  RpsCrossCheck();
  ~RpsCrossCheck();
  RpsCrossCheck(const RpsCrossCheck&) = delete;
  RpsCrossCheck& operator=(const RpsCrossCheck&) = delete;

  // The keys taken from now on are those of the file `name`.
  void StartFile(std::string name);

  // A key seen for the first time in the current file, on the reporter's current line, whose
  // bytes are `line` (as kept) of `length`. Reports 217 or 224 when an earlier file holds the
  // key; then the key stands for this line.
  void TakeKey(RpsReporter& reporter, std::string_view series, std::int64_t number,
               std::string_view line, std::uint64_t length);

 private:
  struct Entry {
    std::uint32_t file = 0;
    char situation = 0;
    std::int64_t line = 0;
    std::uint64_t data = 0;  // hash of the line but its situation
  };

  RpsKeySet keys_;  // each key's value is its entry's index + 1
  std::vector<Entry> entries_;
  std::vector<std::string> files_;
};

}  // namespace vizod
