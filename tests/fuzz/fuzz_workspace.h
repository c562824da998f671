#pragma once

// One temporary folder for a fuzzer's run, removed when the fuzzer exits. In memory where the
// system offers it: outputs are made durable, and a disk's sync would slow each run down.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vizod::fuzz {

class Workspace {
 public:
  explicit Workspace(const char* prefix) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(base) + "/" + prefix + "-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) {
        folder_ = pattern;
        return;
      }
    }
    std::abort();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace vizod::fuzz
