// A full capture over the serial link at 115200 baud, against the printer emulator pacing its
// line as a real UART would, next to the physical limit of the link: bytes x 10 bits / baud.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvmfd/serial_link.h"

extern char** environ;

namespace {

constexpr int32_t kBaud = 115200;
constexpr std::size_t kMemoryBytes = 128 * 1024;  // about 11 seconds of line time

std::filesystem::path ProgramFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

// The emulator, started from the folder the benchmark lives in, serving until the end.
class Emulator {
 public:
  explicit Emulator(std::vector<std::string> words) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    while (failed == 0 && poll(&p, 1, 10'000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
      port_.push_back(c);
    close(out[0]);
    if (port_.empty()) throw std::runtime_error("the emulator did not start");
  }
  ~Emulator() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

void WriteBytes(const std::filesystem::path& path, std::size_t size) {
  std::vector<char> bytes(size);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = static_cast<char>(x);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

void BM_CaptureAt115200(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("bench-capture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  WriteBytes(folder / "m.mf", 1024);
  WriteBytes(folder / "m.mfd", kMemoryBytes);
  Emulator emulator({(ProgramFolder() / "kavro-ecf-emulator").string(), "--baud",
                     std::to_string(kBaud), "--mf", (folder / "m.mf").string(), "--mfd",
                     (folder / "m.mfd").string(), "--fab", "BENCH"});
  kvmfd::link::LinkSettings settings;
  settings.ports = {emulator.port()};
  settings.speeds = {kBaud};
  settings.captureFolder = (folder / "captured").string();
  kvmfd::link::SerialLink link(settings);
  if (!link.Detect(nullptr, nullptr)) state.SkipWithError("no printer detected");

  double seconds = 0;
  for (auto _ : state) {
    std::vector<char> path(512, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto result = link.Capture(kvmfd::link::kMemoryMfd, path.data(), 512);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (result != vizod::DeviceResult::kOk) state.SkipWithError("capture failed");
  }
  const double limit = static_cast<double>(kMemoryBytes) * 10.0 / kBaud;
  state.counters["bytes"] = static_cast<double>(kMemoryBytes);
  state.counters["limit_s"] = limit;
  state.counters["capture_s"] = seconds;
  state.counters["overhead_pct"] = 100.0 * (seconds - limit) / limit;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CaptureAt115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
