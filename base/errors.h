#pragma once

#include <stdexcept>
#include <string>

namespace vizod {

// An error whose text is meant for the user as it stands (UTF-8). Handlers let it
// propagate to the place that shows it: the window's general error report, or the
// command line's standard error.
class UserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that must hold a number does not: "'%s' is not a valid integer value" and the like.
class ConversionError : public UserError {
 public:
  using UserError::UserError;
};

// A file cannot be opened, read, written or renamed.
class FileError : public UserError {
 public:
  using UserError::UserError;
};

// A computation that has no result, such as a division by zero.
class FloatError : public UserError {
 public:
  using UserError::UserError;
};

}  // namespace vizod
