/*
 * Opens a POSIX terminal device as a SerialPort in raw 8-bit, no-parity, one-stop-bit mode without
 * flow control, and moves bytes without ever blocking in the driver. Write and read return at
 * once, and WriteAll and ReadSome wait between them in poll until the caller's deadline. Open
 * accepts only the speeds TermiosSpeed maps to a constant.
 */
#include "kvmfd/serial_port.h"
#include "kvmfd/termios_speed.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace kvmfd::link {

namespace {

int MillisecondsUntil(Clock::time_point deadline) {
  // The cast truncates, so 1.4 ms left counts as 1 and is returned as 2. A deadline already past
  // gives 0, which makes poll return at once.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  // Round up so that a wait never ends just before its deadline and spins.
  return static_cast<int>(left.count()) + 1;
}

// Waits for the port to become ready for `events`; false on timeout or failure.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // An EINTR restarts the poll with the time left recomputed from the deadline, so a signal does
  // not stretch the wait.
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, MillisecondsUntil(deadline));
    // A hang-up or error also counts as ready, so the caller's next write meets the failure
    // instead of waiting out the deadline.
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

bool ConfigureRaw(int fd, speed_t speed) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  // Clearing the size, parity, two-stop and hardware flow bits before setting CS8 gives 8N1.
  // CLOCAL ignores the modem lines and CREAD enables the receiver.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  // Reads never block in the driver: every wait is a poll with the caller's deadline.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  // Drops whatever was queued in either direction before the new settings took effect.
  tcflush(fd, TCIOFLUSH);
  return true;
}

}  // namespace

std::optional<unsigned> TermiosSpeed(int32_t speed) {
  // Only these rates map to a constant: 14400, for example, gives nothing and Open fails.
  switch (speed) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return std::nullopt;
  }
}

namespace {

// The port's group (dialout on Debian) is what a user must belong to.
std::string PermissionRefusal(const std::string& name) {
  std::string group = "dialout";
  struct stat info {};
  if (stat(name.c_str(), &info) == 0) {
    if (const struct group* owner = getgrgid(info.st_gid); owner && owner->gr_name)
      group = owner->gr_name;
  }
  return "sem permissão para abrir a porta " + name + ": o usuário precisa estar no grupo " +
         group + " (sudo adduser \"$USER\" " + group + ", e entre de novo na sessão)";
}

}  // namespace

std::optional<SerialPort> SerialPort::Open(const std::string& name, int32_t speed,
                                           std::string* refusal) {
  const auto termiosSpeed = TermiosSpeed(speed);
  if (!termiosSpeed) return std::nullopt;
  // O_NONBLOCK keeps open from waiting on the modem lines and makes read and write return EAGAIN
  // instead of blocking. O_NOCTTY keeps the port from becoming a controlling terminal.
  const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Only a permission error fills refusal; any other failure leaves it as it was.
    if ((errno == EACCES || errno == EPERM) && refusal) *refusal = PermissionRefusal(name);
    return std::nullopt;
  }
  if (!isatty(fd) || !ConfigureRaw(fd, static_cast<speed_t>(*termiosSpeed))) {
    close(fd);
    return std::nullopt;
  }
  return SerialPort(fd);
}

SerialPort::~SerialPort() {
  if (handle_ != kClosed) close(Fd(handle_));
}

bool SerialPort::WriteAll(std::span<const uint8_t> bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  // An empty span returns true without writing. A partial write advances done, and a zero or
  // EAGAIN write waits for room until the deadline.
  while (done < bytes.size()) {
    const ssize_t n = write(Fd(handle_), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (!WaitFor(Fd(handle_), POLLOUT, deadline)) return false;
  }
  return true;
}

long SerialPort::ReadSome(std::span<uint8_t> into, Clock::time_point deadline) {
  for (;;) {
    // With VMIN and VTIME at zero a read that finds nothing returns 0 at once.
    const ssize_t n = read(Fd(handle_), into.data(), into.size());
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return -1;
    // The deadline is checked only after a read found nothing, so even a past deadline gets one
    // read of what is already buffered.
    if (Clock::now() >= deadline) return 0;
    pollfd p{Fd(handle_), POLLIN, 0};
    // A poll that times out loops back to one more read, after which the deadline check returns 0.
    const int ready = poll(&p, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno != EINTR) return -1;
    if (ready > 0 && (p.revents & POLLIN) == 0) return -1;  // hung up or failed
  }
}

void SerialPort::DiscardInput() {
  tcflush(Fd(handle_), TCIFLUSH);
}

std::vector<std::string> SystemSerialPorts() {
  std::vector<std::string> ports;
  for (const char* prefix : {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"}) {
    // Thirty-two numbers are tried for each of the three prefixes; a path whose existence check
    // fails is left out.
    for (int n = 0; n < 32; ++n) {
      std::string path = prefix + std::to_string(n);
      std::error_code error;
      if (std::filesystem::exists(path, error)) ports.push_back(path);
    }
  }
  return ports;
}

}  // namespace kvmfd::link
