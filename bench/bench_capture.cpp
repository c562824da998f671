// A full capture over the serial link at 115200 baud, against the printer emulator pacing its
// line as a real UART would, next to the physical limit of the link: bytes x 10 bits / baud.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/folders.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/serial_link.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

// The same rate is given to the emulator, to the link's only speed, and to the limit formula, so
// the comparison holds only while all three agree.
constexpr int32_t kBaud = 115200;
// 128 × 1024 = 131072 bytes, and 131072 × 10 / 115200 ≈ 11.38 s of line time.
constexpr std::size_t kMemoryBytes = 128 * 1024;  // about 11 seconds of line time

// A fixed seed makes every run capture identical bytes: one xorshift step per byte, keeping the
// low eight bits of the state.
std::vector<uint8_t> NoiseBytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = static_cast<uint8_t>(x);
  return bytes;
}

void BM_CaptureAt115200(benchmark::State& state) {
  const vizod::test::TempFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  // The 1 KiB MF file and the 128 KiB MFD file are the emulator's memories. Only the MFD memory is
  // captured and timed.
  vizod::test::WriteBytes(scratch.Path("m.mf"), NoiseBytes(1024));
  vizod::test::WriteBytes(scratch.Path("m.mfd"), NoiseBytes(kMemoryBytes));
  const vizod::test::EmulatorProcess emulator(
      vizod::ProgramFolder() + "kavro-ecf-emulator",
      {"--baud", std::to_string(kBaud), "--mf", (folder / "m.mf").string(), "--mfd",
       (folder / "m.mfd").string(), "--fab", "BENCH"});
  kvmfd::link::LinkSettings settings;
  settings.ports = {emulator.port()};
  settings.speeds = {kBaud};
  settings.captureFolder = (folder / "captured").string();
  kvmfd::link::SerialLink link(settings);
  // After SkipWithError the timing loop is not entered.
  if (!link.Detect(nullptr, nullptr)) state.SkipWithError("no printer detected");

  double seconds = 0;
  for (auto _ : state) {
    // A fresh zeroed 512-byte buffer receives the captured file's path on each run.
    std::vector<char> path(512, 0);
    const auto start = std::chrono::steady_clock::now();
    try {
      link.Capture(kvmfd::link::kMemoryMfd, path.data(), 512);
    } catch (const kvmfd::DeviceFailure&) {
      state.SkipWithError("capture failed");
    }
    // Only the Capture call is timed. That time is reported as the iteration time and kept for the
    // counters below.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  // At 10 bits per byte on the line, 131072 × 10 / 115200 ≈ 11.378 s.
  const double limit = static_cast<double>(kMemoryBytes) * 10.0 / kBaud;
  state.counters["bytes"] = static_cast<double>(kMemoryBytes);
  state.counters["limit_s"] = limit;
  state.counters["capture_s"] = seconds;
  // For example, a 12.0 s capture gives 100 × (12.0 − 11.378) / 11.378 ≈ 5.5 %.
  state.counters["overhead_pct"] = 100.0 * (seconds - limit) / limit;
}
// One iteration, since each capture lasts over eleven seconds. Manual time makes the reported time
// the one given to SetIterationTime.
BENCHMARK(BM_CaptureAt115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
