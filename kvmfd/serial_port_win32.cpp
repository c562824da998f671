#include "kvmfd/serial_port.h"

#include <windows.h>

#include <algorithm>

namespace kvmfd::link {

namespace {

constexpr int kHighestComPort = 16;

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  // Round up so that a wait never ends just before its deadline and spins; stay below MAXDWORD,
  // which the driver reads as "no limit".
  return static_cast<DWORD>(std::min<long long>(left.count() + 1, 0x7fffffff));
}

// The name CreateFile needs: "COM10" and above are only reachable through the device namespace,
// so every COM name goes through it.
std::string DevicePath(const std::string& name) {
  if (name.rfind("\\\\.\\", 0) == 0) return name;
  return "\\\\.\\" + name;
}

bool Configure(HANDLE port, int32_t speed) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(speed);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  // No flow control of any kind: the protocol paces itself with acknowledgements.
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(port, &dcb)) return false;
  PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return true;
}

// Reads return after `readWait` ms at the latest, at once when it is 0; writes give up after
// `writeWait` ms. Only these two plain forms of the timeouts are used: drivers (and Wine) agree
// on them, less so on the special values that ask a read to return with the first bytes.
bool SetWaits(HANDLE port, DWORD readWait, DWORD writeWait) {
  COMMTIMEOUTS timeouts{};
  if (readWait == 0)
    timeouts.ReadIntervalTimeout = MAXDWORD;  // with the rest 0: whatever is there, at once
  else
    timeouts.ReadTotalTimeoutConstant = readWait;
  timeouts.WriteTotalTimeoutConstant = std::max<DWORD>(writeWait, 1);
  return SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

std::optional<SerialPort> SerialPort::Open(const std::string& name, int32_t speed,
                                           std::string* refusal) {
  if (speed <= 0) return std::nullopt;
  HANDLE port = CreateFileA(DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    // Windows opens a COM port for one program at a time, and does not say which holds it.
    if (GetLastError() == ERROR_ACCESS_DENIED && refusal)
      *refusal = "a porta " + name +
                 " está sendo usada por outro programa (outro emissor de cupons ou de "
                 "relatórios do ECF, por exemplo): feche-o e tente de novo";
    return std::nullopt;
  }
  if (!Configure(port, speed)) {
    CloseHandle(port);
    return std::nullopt;
  }
  return SerialPort(reinterpret_cast<std::intptr_t>(port));
}

SerialPort::~SerialPort() {
  if (handle_ != kClosed) CloseHandle(Handle(handle_));
}

bool SerialPort::WriteAll(std::span<const uint8_t> bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD wait = MillisecondsUntil(deadline);
    if (wait == 0 || !SetWaits(Handle(handle_), 0, wait)) return false;
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 16));
    if (!WriteFile(Handle(handle_), bytes.data() + done, chunk, &written, nullptr)) return false;
    done += written;
  }
  return true;
}

long SerialPort::ReadSome(std::span<uint8_t> into, Clock::time_point deadline) {
  if (into.empty()) return 0;
  HANDLE port = Handle(handle_);
  for (;;) {
    // One byte, waited for until the deadline...
    const DWORD wait = MillisecondsUntil(deadline);
    DWORD got = 0;
    if (!SetWaits(port, wait, wait) || !ReadFile(port, into.data(), 1, &got, nullptr)) return -1;
    if (got == 0) {
      if (wait == 0 || Clock::now() >= deadline) return 0;
      continue;
    }
    // ...then whatever else has arrived, without waiting.
    const DWORD rest = static_cast<DWORD>(std::min<std::size_t>(into.size() - 1, 1u << 16));
    DWORD more = 0;
    if (rest > 0 &&
        (!SetWaits(port, 0, wait) || !ReadFile(port, into.data() + 1, rest, &more, nullptr)))
      return -1;
    return static_cast<long>(1 + more);
  }
}

void SerialPort::DiscardInput() {
  PurgeComm(Handle(handle_), PURGE_RXCLEAR);
}

std::vector<std::string> SystemSerialPorts() {
  std::vector<std::string> ports;
  for (int n = 1; n <= kHighestComPort; ++n) ports.push_back("COM" + std::to_string(n));
  return ports;
}

}  // namespace kvmfd::link
