#pragma once

// A serial port in raw 8N1 mode at a given speed. Every read waits at most until a deadline.
// One implementation per platform: serial_port_posix.cpp (termios), serial_port_win32.cpp (COM
// ports).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvmfd::link {

using Clock = std::chrono::steady_clock;

// The byte channel the protocol talks over; SerialPort is the real one.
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
  // Opens and configures the port ("/dev/ttyUSB0"; "COM3" on Windows); nothing when it cannot
  // be opened at that speed. A port that is there but refused to this user (Linux: not in the
  // port's group; Windows: another program holds it) also says why, in Portuguese, in `refusal`.
  static std::optional<SerialPort> Open(const std::string& name, int32_t speed,
                                        std::string* refusal = nullptr);

  SerialPort(SerialPort&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
  SerialPort& operator=(SerialPort&&) = delete;
  ~SerialPort() override;

  bool WriteAll(std::span<const uint8_t> bytes, Clock::time_point deadline) override;
  long ReadSome(std::span<uint8_t> into, Clock::time_point deadline) override;
  void DiscardInput() override;

 private:
  // The platform's open port: a file descriptor, or a Windows handle.
  static constexpr std::intptr_t kClosed = -1;
  explicit SerialPort(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// The ports detection tries when the settings name none: the serial devices this machine has,
// numbered ports in their numeric order; COM1 to COM16 on Windows.
std::vector<std::string> SystemSerialPorts();

}  // namespace kvmfd::link
