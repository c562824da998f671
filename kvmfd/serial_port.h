#pragma once

// A serial port in raw 8N1 mode at a given speed. Every read waits at most until a deadline.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kvmfd::link {

using Clock = std::chrono::steady_clock;

// The byte channel the protocol talks over; the termios port is the real one.
class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  // False when the bytes could not all be written before the deadline.
  virtual bool WriteAll(std::span<const uint8_t> bytes, Clock::time_point deadline) = 0;
  // Bytes read (at least one), or 0 when the deadline passed first; -1 when the port failed.
  virtual long ReadSome(std::span<uint8_t> into, Clock::time_point deadline) = 0;
  // Throws away whatever arrived and was not read yet.
  virtual void DiscardInput() = 0;
};

class SerialPort final : public ByteChannel {
 public:
  // Opens and configures the port; nothing when it cannot be opened at that speed.
  static std::optional<SerialPort> Open(const std::string& path, int32_t speed);

  SerialPort(SerialPort&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SerialPort& operator=(SerialPort&&) = delete;
  ~SerialPort() override;

  bool WriteAll(std::span<const uint8_t> bytes, Clock::time_point deadline) override;
  long ReadSome(std::span<uint8_t> into, Clock::time_point deadline) override;
  void DiscardInput() override;

 private:
  explicit SerialPort(int fd) : fd_(fd) {}
  int fd_;
};

// The termios speed constant for a speed in bits per second, if the system has one.
std::optional<unsigned> TermiosSpeed(int32_t speed);

}  // namespace kvmfd::link
