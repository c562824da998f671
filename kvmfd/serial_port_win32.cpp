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

// A read returns at once with whatever has arrived, else with the first byte that arrives
// within `readWait` ms, else empty; a write gives up after `writeWait` ms.
bool SetWaits(HANDLE port, DWORD readWait, DWORD writeWait) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (readWait > 0) {
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = readWait;
  }
  timeouts.WriteTotalTimeoutConstant = std::max<DWORD>(writeWait, 1);
  return SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

std::optional<SerialPort> SerialPort::Open(const std::string& name, int32_t speed) {
  if (speed <= 0) return std::nullopt;
  HANDLE port = CreateFileA(DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return std::nullopt;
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
  const DWORD size = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 16));
  for (;;) {
    const DWORD wait = MillisecondsUntil(deadline);
    if (!SetWaits(Handle(handle_), wait, wait)) return -1;
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), into.data(), size, &got, nullptr)) return -1;
    if (got > 0) return static_cast<long>(got);
    if (wait == 0 || Clock::now() >= deadline) return 0;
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
