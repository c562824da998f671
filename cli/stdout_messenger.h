#pragma once

#include <cstdio>
#include <string>

#include "convert/messages.h"

namespace vizod::cli {

// On the command line a plain message is a line on standard output.
class StdoutMessenger : public PlainMessenger {
 public:
  void ShowPlain(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

}  // namespace vizod::cli
