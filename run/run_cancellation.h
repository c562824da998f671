#pragma once

#include <atomic>

namespace vizod {

// A request to stop a generation run, made on another thread (the window's) while the run works
// on its own. The run looks at it between its steps and passes it on to the device library.
class RunCancellation {
 public:
  void Request() { requested_.store(true); }
  bool Requested() const { return requested_.load(); }
  // Before the next run.
  void Reset() { requested_.store(false); }

 private:
  std::atomic<bool> requested_{false};
};

}  // namespace vizod
