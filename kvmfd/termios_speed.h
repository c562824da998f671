#pragma once

// POSIX systems only: the speeds a termios port can be set to.

#include <cstdint>
#include <optional>

namespace kvmfd::link {

// The termios speed constant for a speed in bits per second, if the system has one.
std::optional<unsigned> TermiosSpeed(int32_t speed);

}  // namespace kvmfd::link
