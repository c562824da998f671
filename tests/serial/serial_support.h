#pragma once

// Test support: the printer emulator as a child process, a scratch folder, and dump files.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace serial_test {

// Starts the emulator with `arguments` and waits for the port it prints; stops it at the end.
class EmulatorProcess {
 public:
  explicit EmulatorProcess(const std::vector<std::string>& arguments);
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

// A folder of its own for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A printer's pair of signed dumps, from the library's small shop scenario: MF, then MFD.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SignedDumps();
inline constexpr const char* kSignedDumpsSerial = "KV0300000000000417";

// Runs a program to its end with its output into files; its exit status, or -1.
int RunProgram(const std::vector<std::string>& words, const std::filesystem::path& out,
               const std::filesystem::path& err);

std::vector<uint8_t> Pattern(std::size_t size, uint32_t seed);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace serial_test
