#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "base/text.h"

namespace vizod {

// An error whose text is meant for the user as it stands (UTF-8). Handlers let it
// propagate to the place that shows it: the window's general error report, or the
// command line's standard error.
// Control characters that reached the text from a file or a printer are shown as escapes.
class UserError : public std::runtime_error {
 public:
  explicit UserError(const std::string& text) : std::runtime_error(ShowControlBytes(text)) {}
  explicit UserError(const char* text) : UserError(std::string(text)) {}
};

// A text that must hold a number does not: "'%s' não é um número inteiro válido" and the like.
class ConversionError : public UserError {
 public:
  using UserError::UserError;
};

// A file cannot be opened, read, written or renamed. `reason` is the system's reason alone, as
// the text also shows it in parentheses ("não há espaço livre no disco"), for callers that pass it
// on by itself; empty when the failure has none.
class FileError : public UserError {
 public:
  using UserError::UserError;
  FileError(const std::string& text, std::string reason)
      : UserError(text), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// A computation that has no result, such as a division by zero.
class FloatError : public UserError {
 public:
  using UserError::UserError;
};

}  // namespace vizod
