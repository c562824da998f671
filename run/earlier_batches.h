#pragma once

// What a new batch would replace: the files an earlier run of the same printer and period left
// under the names the new batch is about to take. The run asks before replacing them.

#include <string>
#include <vector>

namespace vizod {

struct EarlierBatchFile {
  std::string path;       // as the run names its files
  std::string writtenAt;  // "dd/mm/aaaa hh:mm", local time; empty when unknown
};

// Where the run learns of earlier batches. The plain answer looks at the files in the output
// folder (BatchFilesInFolder); a record of every batch written can answer with more.
class EarlierBatches {
 public:
  virtual ~EarlierBatches() = default;
  // The files that a batch written at `rpsPath` (its whole file, or its parts) would replace.
  virtual std::vector<EarlierBatchFile> ReplacedBy(const std::string& rpsPath) const = 0;
};

// The regular files at `rpsPath` and at its parts' names ("_parte1", "_parte2", ...), with the
// time each was last written.
class BatchFilesInFolder final : public EarlierBatches {
 public:
  std::vector<EarlierBatchFile> ReplacedBy(const std::string& rpsPath) const override;
};

}  // namespace vizod
