#pragma once

#include <string>

namespace vizod {

// Where the conversion (and the generation run) show a plain message: captioned with the
// application title, no icon, one "OK" button in the window; a line on standard output on the
// command line. The call returns when the user has closed the message. Texts are UTF-8.
class PlainMessenger {
 public:
  virtual ~PlainMessenger() = default;
  virtual void ShowPlain(const std::string& text) = 0;
};

}  // namespace vizod
