// Conversion speed against plain line reading (`wc -l`, getline, the COTEPE reader) of the same
// generated COTEPE file, at two sizes so that the scaling shows, with the peak memory of a
// conversion run on its own; and the speed of checking the RPS file that the conversion wrote.
// The conversion, the check of what it writes included, is held against `wc -l` in wall time
// (times_wc_l) and in CPU time (cpu_times_wc_l), which a machine busy with other work disturbs
// less, and against reading its input with `cat` and copying its output with `cp` in the same run
// (cat_ms, cp_ms, times_cat_cp, cpu_times_cat_cp).
//
//   build/bin/bench_convert [--benchmark_filter=...]
// VIZOD_BENCH_DIR chooses where the generated files go (default: the system's temporary folder).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "convert/cotepe_reader.h"
#include "convert/cotepe_to_rps.h"
#include "convert/rps_check.h"
#include "formats/cotepe.h"
#include "tests/support/files.h"

namespace {

constexpr int kItemsPerCoupon = 4;

struct GeneratedFile {
  std::string path;
  std::size_t bytes = 0;
  std::size_t coupons = 0;
};

vizod::test::TempFolder& BenchFolder() {
  const char* chosen = std::getenv("VIZOD_BENCH_DIR");
  static vizod::test::TempFolder folder(chosen ? std::filesystem::path(chosen)
                                               : std::filesystem::temp_directory_path());
  return folder;
}

using vizod::cotepe::E01;
using vizod::cotepe::E14;
using vizod::cotepe::E15;

// Overwrites a field, or fields that follow one another from `field` on, in place; the templates
// are laid out at full length.
template <typename Id>
void Put(std::string& line, Id field, std::string_view text) {
  if (vizod::Position(field) - 1 + text.size() > line.size()) std::abort();
  text.copy(line.data() + vizod::Position(field) - 1, text.size());
}

template <typename Id>
std::string Blank() {
  std::string line(vizod::Layout<Id>::kLength, ' ');
  Put(line, Id::kType, vizod::Layout<Id>::kType);
  return line;
}

std::string Digits(std::size_t value, int width) {
  std::string text = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

constexpr std::string_view kSerial = "KV0101000000000123";

template <typename Id>
std::string ItemTemplate() {
  std::string line = Blank<Id>();
  Put(line, Id::kSerial, kSerial);
  Put(line, Id::kModel, "KAVRO TERMICA 1000");
  Put(line, Id::kUser, "01");
  return line;
}

std::string E14Template() {
  std::string line = ItemTemplate<E14>();
  Put(line, E14::kIssueDate, "20261105");
  Put(line, E14::kSurchargeType, "V");
  Put(line, E14::kOrder, "D");
  Put(line, E14::kBuyerName, "CLIENTE");
  return line;
}

std::string E15Template() {
  std::string line = ItemTemplate<E15>();
  Put(line, E15::kDescription, "SERVICO DE MANUTENCAO PREVENTIVA");
  Put(line, E15::kQuantity, "0001000");
  Put(line, E15::kUnit, "UN ");
  Put(line, E15::kUnitPrice, "00001000");
  Put(line, E15::kDiscount, "00000000");
  Put(line, E15::kSurcharge, "00000000");
  Put(line, E15::kCancelledQuantity, "0000000");
  Put(line, E15::kCancelledAmount, "0000000000000");
  Put(line, E15::kCancelledSurcharge, "0000000000000");
  Put(line, E15::kRounding, "T");
  Put(line, E15::kQuantityDecimals, "3");
  Put(line, E15::kPriceDecimals, "2");
  return line;
}

// Coupons of four service items (and an ICMS item every tenth coupon) that rotate through: no
// discount, a value discount, a percentage discount, and a cancelled coupon.
GeneratedFile Generate(std::size_t serviceItems) {
  GeneratedFile file;
  file.path = BenchFolder().Path("TDM" + std::to_string(serviceItems) + ".TXT");
  std::ofstream out(file.path, std::ios::binary);
  std::string e01 = Blank<E01>();
  Put(e01, E01::kSerial, kSerial);
  Put(e01, E01::kSequence, "001");
  Put(e01, E01::kInitialDate, "20261101");
  Put(e01, E01::kFinalDate, "20261130");
  out << e01 << "\r\n";
  std::string e14 = E14Template();
  std::string e15 = E15Template();
  const std::size_t coupons = serviceItems / kItemsPerCoupon;
  for (std::size_t c = 0; c < coupons; ++c) {
    const std::string coo = Digits(c % 999999 + 1, 6);
    const bool withIcms = c % 10 == 0;
    std::size_t subtotal = 0;
    for (int i = 0; i < kItemsPerCoupon; ++i) subtotal += 1000 + (c * 7 + i) % 997;
    if (withIcms) subtotal += 500;
    Put(e14, E14::kCcf, coo);
    Put(e14, E14::kCoo, coo);
    Put(e14, E14::kSubtotal, Digits(subtotal, 14));
    const int kind = static_cast<int>(c % 4);
    Put(e14, E14::kDiscount, Digits(kind == 0 ? 0 : kind == 2 ? 1000 : 150, 13));
    Put(e14, E14::kDiscountType, kind == 2 ? "P" : "V");
    Put(e14, E14::kNetTotal, Digits(subtotal, 14));
    Put(e14, E14::kCancel, kind == 3 ? "S" : "N");
    Put(e14, E14::kBuyerNumber,
        c % 3 == 0   ? "00011144477735"
        : c % 3 == 1 ? "11222333000181"
                     : "00000000000000");
    out << e14 << "\r\n";
    for (int i = 0; i <= kItemsPerCoupon; ++i) {
      if (i == kItemsPerCoupon && !withIcms) break;
      const bool icms = i == kItemsPerCoupon;
      Put(e15, E15::kCoo, coo);
      Put(e15, E15::kCcf, coo);
      Put(e15, E15::kItemNumber, Digits(static_cast<std::size_t>(i) + 1, 3));
      Put(e15, E15::kProductCode, Digits(100 + static_cast<std::size_t>(i), 14));
      Put(e15, E15::kNetTotal,
          Digits(icms ? 500 : 1000 + (c * 7 + static_cast<std::size_t>(i)) % 997, 14));
      Put(e15, E15::kTotaliser, icms ? "01T1800" : "01S0500");
      Put(e15, E15::kCancel, "N");
      out << e15 << "\r\n";
    }
  }
  out.close();
  if (!out) std::abort();
  // Written to the disk before any measurement, which would otherwise share the disk with it.
  const int fd = ::open(file.path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) std::abort();
  ::close(fd);
  file.bytes = std::filesystem::file_size(file.path);
  file.coupons = coupons;
  return file;
}

const GeneratedFile& Input(std::size_t serviceItems) {
  static std::map<std::size_t, GeneratedFile> files;
  auto found = files.find(serviceItems);
  if (found == files.end()) found = files.emplace(serviceItems, Generate(serviceItems)).first;
  return found->second;
}

// A month's batch, in as many files of at most 10 MB as it takes.
void Convert(const GeneratedFile& input) {
  vizod::ConvertCotepeToRps(input.path, BenchFolder().Path("RPS.TXT"), "12345678", true,
                            vizod::LocalToday());
}

void RemoveConvertedFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(BenchFolder().path())) {
    if (entry.path().filename().string().starts_with("RPS")) std::filesystem::remove(entry.path());
  }
}

// Peak resident memory of one conversion in a child process of its own, in MiB.
double PeakMemoryOfOneConversion(const GeneratedFile& input) {
  const pid_t child = ::fork();
  if (child == 0) {
    Convert(input);
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The RPS file that converting `input` writes, made once.
const GeneratedFile& ConvertedRps(const GeneratedFile& input) {
  static std::map<std::string, GeneratedFile> files;
  auto found = files.find(input.path);
  if (found == files.end()) {
    GeneratedFile rps{input.path + ".RPS", 0, input.coupons};
    // One file however large: the check is measured on large inputs too.
    vizod::ConversionOptions options;
    options.today = vizod::LocalToday();
    options.maxFileBytes = UINT64_MAX;
    vizod::ConvertCotepeToRps(input.path, rps.path, "12345678", options);
    rps.bytes = std::filesystem::file_size(rps.path);
    found = files.emplace(input.path, rps).first;
  }
  return found->second;
}

struct Seconds {
  double wall = 0;
  double cpu = 0;  // user and system
};

double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ProcessCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The time a shell command takes, its children's processor time with it.
Seconds CommandSeconds(const std::string& command) {
  rusage before{};
  rusage after{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::abort();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::getrusage(RUSAGE_CHILDREN, &after);
  return {wall, CpuSeconds(after) - CpuSeconds(before)};
}

// The time `wc -l` takes on the file, the floor that any line-by-line reading is held against.
// On a machine that other work shares, the CPU time says more than the wall time.
Seconds WcLineSeconds(const GeneratedFile& input) {
  return CommandSeconds("wc -l < '" + input.path + "' > /dev/null");
}

// The best of three runs, wall and CPU apart; `prepare` runs before each, untimed.
template <typename Measure, typename Prepare>
Seconds BestOfThree(Measure measure, Prepare prepare) {
  Seconds best{1e9, 1e9};
  for (int i = 0; i < 3; ++i) {
    prepare();
    const Seconds next = measure();
    best = {std::min(best.wall, next.wall), std::min(best.cpu, next.cpu)};
  }
  return best;
}

Seconds BestWcLineSeconds(const GeneratedFile& input) {
  return BestOfThree([&] { return WcLineSeconds(input); }, [] {});
}

// Reading the input and writing the output, the least a conversion does: `cat` of the COTEPE
// file, and `cp` of the RPS files the last conversion wrote into a new folder.
Seconds BestCatSeconds(const GeneratedFile& input) {
  return BestOfThree([&] { return CommandSeconds("cat '" + input.path + "' > /dev/null"); }, [] {});
}

Seconds BestCopySeconds() {
  const std::string copies = BenchFolder().Path("copies");
  return BestOfThree(
      [&] {
        return CommandSeconds("cp '" + BenchFolder().path().string() + "'/RPS* '" + copies + "'");
      },
      [&] {
        std::filesystem::remove_all(copies);
        std::filesystem::create_directory(copies);
      });
}

void BM_WcLines(benchmark::State& state) {
  const GeneratedFile& input = Input(static_cast<std::size_t>(state.range(0)));
  double cpu = 0;
  for (auto _ : state) {
    const Seconds taken = WcLineSeconds(input);
    state.SetIterationTime(taken.wall);
    cpu += taken.cpu;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.bytes));
  state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
}

void BM_PlainGetline(benchmark::State& state) {
  const GeneratedFile& input = Input(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(input.path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.bytes));
}

void BM_CotepeReader(benchmark::State& state) {
  const GeneratedFile& input = Input(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    vizod::CotepeReader reader(input.path);
    std::string_view line;
    std::size_t lines = 0;
    while (reader.NextLine(line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.bytes));
}

void BM_Convert(benchmark::State& state) {
  const GeneratedFile& input = Input(static_cast<std::size_t>(state.range(0)));
  double seconds = 0;
  double cpuSeconds = 0;
  double removeSeconds = 0;
  for (auto _ : state) {
    // Each run writes a new file, as a period's first generation does: otherwise every run but
    // the first would also pay for removing the last run's output, a file as large as its own.
    state.PauseTiming();
    const auto removeStart = std::chrono::steady_clock::now();
    RemoveConvertedFiles();
    removeSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - removeStart).count();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    Convert(input);
    cpuSeconds += ProcessCpuSeconds() - cpuStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const Seconds wc = BestWcLineSeconds(input);
  const Seconds cat = BestCatSeconds(input);
  const Seconds cp = BestCopySeconds();
  std::filesystem::remove_all(BenchFolder().Path("copies"));
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.bytes));
  state.counters["times_wc_l"] = seconds / iterations / wc.wall;
  state.counters["cpu_times_wc_l"] = cpuSeconds / iterations / wc.cpu;
  // Beside reading the input and writing the output in the same run.
  state.counters["cat_ms"] = cat.wall * 1e3;
  state.counters["cp_ms"] = cp.wall * 1e3;
  state.counters["times_cat_cp"] = seconds / iterations / (cat.wall + cp.wall);
  state.counters["cpu_times_cat_cp"] = cpuSeconds / iterations / (cat.cpu + cp.cpu);
  state.counters["remove_previous_ms"] =
      removeSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(input.bytes) / 1e6;
  state.counters["coupons"] = static_cast<double>(input.coupons);
  state.counters["peak_rss_MiB"] = PeakMemoryOfOneConversion(input);
}

void BM_CheckRps(benchmark::State& state) {
  const GeneratedFile& rps = ConvertedRps(Input(static_cast<std::size_t>(state.range(0))));
  const GeneratedFile& cotepe = Input(static_cast<std::size_t>(state.range(0)));
  std::int64_t findings = 0;
  for (auto _ : state) {
    const vizod::RpsCheckReport report = vizod::CheckRpsFile(rps.path, vizod::LocalToday());
    findings = report.errors + report.alerts + report.notChecked;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rps.bytes));
  state.counters["rps_MB"] = static_cast<double>(rps.bytes) / 1e6;
  state.counters["findings"] = static_cast<double>(findings);
  // On the COTEPE file's bytes, as the conversion is measured: checking a month's batch against
  // converting the same month.
  state.counters["cotepe_bytes_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * cotepe.bytes), benchmark::Counter::kIsRate);
}

// The size of the month the first measurements were made on (61 MB), and two larger ones.
constexpr std::int64_t kMonth = 190'000;
constexpr std::int64_t kHalf = 500'000;
constexpr std::int64_t kFull = 1'000'000;

BENCHMARK(BM_WcLines)
    ->Arg(kMonth)
    ->Arg(kHalf)
    ->Arg(kFull)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_PlainGetline)
    ->Arg(kHalf)
    ->Arg(kFull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// CPU time is the whole process's, so that work moved to another thread is still counted.
BENCHMARK(BM_CotepeReader)
    ->Arg(kHalf)
    ->Arg(kFull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Convert)
    ->Arg(kMonth)
    ->Arg(kHalf)
    ->Arg(kFull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_CheckRps)
    ->Arg(kHalf)
    ->Arg(kFull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
