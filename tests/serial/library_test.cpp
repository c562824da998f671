#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/device_info.h"
#include "device/kvmfd_api.h"
#include "device/short_date.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/library_settings.h"
#include "kvmfd/serial_settings.h"
#include "tests/serial/serial_support.h"

namespace {

using serial_test::Emulator;
using serial_test::ReadBytes;
using serial_test::TempFolder;

// Installs the built library in a folder of its own beside a settings file that leads it to the
// emulator's port and captures into `captureFolder`, and loads it (nullptr when it cannot).
void* InstallAndLoadLibrary(const TempFolder& scratch, const Emulator& emulator,
                            const std::filesystem::path& captureFolder,
                            const std::string& moreSerialSettings = "") {
  const auto install = scratch.path() / "install";
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, install / "libkvmfd.so");
  std::ofstream(install / kvmfd::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=2000\r\n"
      << moreSerialSettings << "[Capture]\r\nFolder=" << captureFolder.string() << "\r\n"
      << "[Assinatura]\r\nChavePublica1=" << VIZOD_SAMPLES << "/printer/demo-public.pem\r\n";
  return dlopen((install / "libkvmfd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Writes the printer's memories as a.mf and a.mfd in the scratch folder and gives the emulator's
// arguments that serve them, after `switches`.
std::vector<std::string> ServingDumps(const TempFolder& scratch, const std::vector<uint8_t>& mf,
                                      const std::vector<uint8_t>& mfd,
                                      std::vector<std::string> switches) {
  serial_test::WriteBytes(scratch.path() / "a.mf", mf);
  serial_test::WriteBytes(scratch.path() / "a.mfd", mfd);
  switches.insert(switches.end(), {"--mf", (scratch.path() / "a.mf").string(), "--mfd",
                                   (scratch.path() / "a.mfd").string()});
  return switches;
}

// The built library, installed in a folder of its own beside its settings file, found and
// driven through its exported operations only.
TEST(SerialLibrary, ReadsItsSettingsBesideItselfAndCapturesThroughTheExports) {
  TempFolder scratch;
  const auto [mf, mfd] = serial_test::SignedDumps();
  Emulator emulator(ServingDumps(scratch, mf, mfd, {"--unpaced"}));

  void* library = InstallAndLoadLibrary(scratch, emulator, scratch.path() / "captured");
  ASSERT_NE(library, nullptr) << dlerror();
  auto detect = reinterpret_cast<KAVRO_DetectarECF_t>(dlsym(library, "KAVRO_DetectarECF"));
  auto connect = reinterpret_cast<KAVRO_ConectarECF_t>(dlsym(library, "KAVRO_ConectarECF"));
  auto capture =
      reinterpret_cast<KAVRO_CapturarDispositivo_t>(dlsym(library, "KAVRO_CapturarDispositivo"));
  auto extract = reinterpret_cast<KAVRO_ExtrairInformacoesECF_t>(
      dlsym(library, "KAVRO_ExtrairInformacoesECF"));
  auto cotepe = reinterpret_cast<KAVRO_ArquivoEletronicoCOTEPE_t>(
      dlsym(library, "KAVRO_ArquivoEletronicoCOTEPE"));
  ASSERT_TRUE(detect && connect && capture && extract && cotepe);

  // Capturing with nothing detected yet detects first.
  std::vector<char> mfPath(512, 0), mfdPath(512, 0);
  ASSERT_EQ(capture(2, 0, mfPath.data(), 512, 0, 0, 0), 0);
  ASSERT_EQ(capture(1, 0, mfdPath.data(), 512, 0, 0, 0), 0);
  EXPECT_EQ(ReadBytes(mfPath.data()), mf);
  EXPECT_EQ(ReadBytes(mfdPath.data()), mfd);
  EXPECT_EQ(std::filesystem::path(mfPath.data()),
            scratch.path() / "captured" / (std::string(serial_test::kSignedDumpsSerial) + ".MF"));
  // What was captured is what the library reads as the printer's dumps, and the period's
  // electronic file from the captures is the one from the printer's own dumps.
  vizod::DeviceInfo info;
  EXPECT_EQ(extract(mfPath.data(), info.data(), vizod::DeviceInfo::kSize, 0), 2);
  EXPECT_EQ(extract(mfdPath.data(), info.data(), vizod::DeviceInfo::kSize, 0), 1);
  const std::string from = vizod::FormatShortDate(std::chrono::year{2026} / 11 / 1);
  const std::string to = vizod::FormatShortDate(std::chrono::year{2026} / 11 / 30);
  const auto fromCaptures = scratch.path() / "captured.txt";
  const auto fromDumps = scratch.path() / "dumps.txt";
  ASSERT_EQ(
      cotepe(mfPath.data(), mfdPath.data(), fromCaptures.c_str(), from.c_str(), to.c_str(), 28), 0);
  ASSERT_EQ(cotepe((scratch.path() / "a.mf").c_str(), (scratch.path() / "a.mfd").c_str(),
                   fromDumps.c_str(), from.c_str(), to.c_str(), 28),
            0);
  EXPECT_FALSE(ReadBytes(fromDumps).empty());
  EXPECT_EQ(ReadBytes(fromCaptures), ReadBytes(fromDumps));

  int16_t port = -1;
  int32_t speed = 0;
  ASSERT_NE(detect(0, &port, &speed), 0);
  EXPECT_EQ(port, kvmfd::link::PortNumber(emulator.port()));
  EXPECT_EQ(speed, 115200);
  vizod::DeviceInfo record;
  ASSERT_NE(connect(0, record.data(), vizod::DeviceInfo::kSize), 0);
  EXPECT_EQ(record.SerialNumber(), serial_test::kSignedDumpsSerial);
  EXPECT_EQ(record.Model(), "KV-TH300");
  EXPECT_EQ(record.Firmware(), "01.03.07");
  EXPECT_EQ(record.MfdSerial(), "MFD0300000417");
  dlclose(library);
}

// The two questions beside the five operations: the port the detection found, and how far a
// capture has got, asked from another thread while the capture works at the link's own pace.
TEST(SerialLibrary, TellsThePortItFoundAndHowFarACaptureHasGot) {
  TempFolder scratch;
  const std::vector<uint8_t> mf = serial_test::Pattern(3 * 4096 + 100, 7);
  Emulator emulator(ServingDumps(scratch, mf, serial_test::Pattern(100, 8), {"--baud", "115200"}));
  void* library = InstallAndLoadLibrary(scratch, emulator, scratch.path() / "captured");
  ASSERT_NE(library, nullptr) << dlerror();
  auto detect = reinterpret_cast<KAVRO_DetectarECF_t>(dlsym(library, "KAVRO_DetectarECF"));
  auto capture =
      reinterpret_cast<KAVRO_CapturarDispositivo_t>(dlsym(library, "KAVRO_CapturarDispositivo"));
  auto portOf = reinterpret_cast<KVMFD_PortaDetectada_t>(dlsym(library, "KVMFD_PortaDetectada"));
  auto progressOf =
      reinterpret_cast<KVMFD_ProgressoCaptura_t>(dlsym(library, "KVMFD_ProgressoCaptura"));
  ASSERT_TRUE(detect && capture && portOf && progressOf);

  char port[64] = "unchanged";
  int32_t done = -1, total = -1;
  EXPECT_EQ(portOf(port, sizeof port), 0);  // nothing detected yet
  EXPECT_EQ(progressOf(&done, &total), 0);  // no capture under way
  int16_t number = 0;
  int32_t speed = 0;
  ASSERT_NE(detect(0, &number, &speed), 0);
  ASSERT_EQ(portOf(port, sizeof port), 1);
  EXPECT_EQ(std::string(port), emulator.port());
  const auto length = static_cast<int32_t>(emulator.port().size());
  EXPECT_EQ(portOf(port, length), 0);  // no room for the terminating zero

  std::atomic<bool> capturing{true};
  std::vector<std::pair<int32_t, int32_t>> seen;
  std::thread watcher([&] {
    while (capturing) {
      int32_t d = 0, t = 0;
      if (progressOf(&d, &t) != 0) seen.emplace_back(d, t);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<char> path(512, 0);
  const int16_t result = capture(2, 0, path.data(), 512, 0, 0, 0);
  capturing = false;
  watcher.join();
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(path.data()), mf);
  EXPECT_EQ(progressOf(&done, &total), 0);  // the capture has ended

  bool partway = false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const auto [d, t] = seen[i];
    EXPECT_EQ(t, static_cast<int32_t>(mf.size()));
    EXPECT_TRUE(d >= 0 && d <= t) << d;
    if (i > 0) {
      EXPECT_GE(d, seen[i - 1].first);
    }
    partway = partway || (d > 0 && d < t);
  }
  EXPECT_TRUE(partway) << seen.size() << " observations";
  dlclose(library);
}

// A captured memory that cannot be written is 15, and the library tells why; the next capture
// that succeeds answers for itself alone. Captures never replace an earlier pair: they go to new
// names, the MF and the MFD of one capture under the same one.
TEST(SerialLibrary, CapturesTellWhyTheyCannotBeWrittenAndNeverReplaceEarlierDumps) {
  TempFolder scratch;
  const auto [mf, mfd] = serial_test::SignedDumps();
  Emulator emulator(ServingDumps(scratch, mf, mfd, {"--unpaced"}));
  const auto captured = scratch.path() / "captured";
  std::ofstream(captured) << "a file where the capture folder would be";
  void* library = InstallAndLoadLibrary(scratch, emulator, captured);
  ASSERT_NE(library, nullptr) << dlerror();
  auto capture =
      reinterpret_cast<KAVRO_CapturarDispositivo_t>(dlsym(library, "KAVRO_CapturarDispositivo"));
  auto reasonOf =
      reinterpret_cast<KVMFD_MotivoUltimaFalha_t>(dlsym(library, "KVMFD_MotivoUltimaFalha"));
  ASSERT_TRUE(capture && reasonOf);

  std::vector<char> path(512, 0);
  ASSERT_EQ(capture(2, 0, path.data(), 512, 0, 0, 0), 15);
  char reason[512] = "unchanged";
  ASSERT_EQ(reasonOf(reason, sizeof reason), 1);
  EXPECT_EQ(std::string(reason).rfind("a pasta de captura ", 0), 0u) << reason;
  EXPECT_EQ(reasonOf(reason, 4), 0);  // no room for the whole reason
  EXPECT_EQ(std::string(reason), "");

  std::filesystem::remove(captured);
  std::filesystem::create_directories(captured);
  const std::string serial = serial_test::kSignedDumpsSerial;
  std::ofstream(captured / (serial + ".MF")) << "earlier MF";
  std::ofstream(captured / (serial + ".MFD")) << "earlier MFD";
  std::vector<char> mfdPath(512, 0);
  ASSERT_EQ(capture(2, 0, path.data(), 512, 0, 0, 0), 0);
  EXPECT_EQ(reasonOf(reason, sizeof reason), 0);
  ASSERT_EQ(capture(1, 0, mfdPath.data(), 512, 0, 0, 0), 0);
  const std::filesystem::path newMf = path.data(), newMfd = mfdPath.data();
  EXPECT_EQ(newMf.parent_path(), captured);
  EXPECT_NE(newMf.filename(), serial + ".MF");
  EXPECT_EQ(newMf.stem(), newMfd.stem());
  EXPECT_EQ(newMfd.extension(), ".MFD");
  EXPECT_EQ(ReadBytes(newMf.string()), mf);
  for (const std::string& name : {serial + ".MF", serial + ".MFD"}) {
    const std::vector<uint8_t> earlier = ReadBytes((captured / name).string());
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()),
              "earlier " + name.substr(name.find('.') + 1));
  }
  dlclose(library);
}

// A capture stopped from another thread answers -1 soon, whether the memory is flowing or the
// printer has fallen silent and the library waits for its answer, and leaves no dump; the next
// capture is not stopped by the old request.
TEST(SerialLibrary, CaptureStopsWhenAskedAndLeavesNoDump) {
  struct Row {
    const char* name;
    std::vector<std::string> emulatorSwitches;
  };
  for (const Row& row : {Row{"flowing", {"--baud", "115200"}},
                         Row{"silent printer", {"--baud", "115200", "--silence-after", "2"}}}) {
    SCOPED_TRACE(row.name);
    TempFolder scratch;
    // About 25 s of transfer at the link's pace.
    const std::vector<uint8_t> mf = serial_test::Pattern(280 * 1024, 9);
    Emulator emulator(
        ServingDumps(scratch, mf, serial_test::Pattern(100, 8), row.emulatorSwitches));
    const auto captured = scratch.path() / "captured";
    // Each wait for an answer lasts far longer than the stop may take.
    void* library =
        InstallAndLoadLibrary(scratch, emulator, captured, "ReplyTimeout=30000\r\nAttempts=4\r\n");
    ASSERT_NE(library, nullptr) << dlerror();
    auto capture =
        reinterpret_cast<KAVRO_CapturarDispositivo_t>(dlsym(library, "KAVRO_CapturarDispositivo"));
    auto progressOf =
        reinterpret_cast<KVMFD_ProgressoCaptura_t>(dlsym(library, "KVMFD_ProgressoCaptura"));
    auto cancel =
        reinterpret_cast<KVMFD_CancelarOperacao_t>(dlsym(library, "KVMFD_CancelarOperacao"));
    ASSERT_TRUE(capture && progressOf && cancel);

    EXPECT_EQ(cancel(), 1);  // asked before the capture: forgotten when it starts
    std::atomic<int16_t> result{100};
    std::vector<char> path(512, 0);
    std::thread capturing([&] { result = capture(2, 0, path.data(), 512, 0, 0, 0); });
    // Well into the memory, and for the silent printer past its last answer.
    int32_t done = 0, total = 0;
    while (result == 100 && !(progressOf(&done, &total) != 0 && done >= 2 * 4096))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(cancel(), 1);
    capturing.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(result.load(), -1);
    EXPECT_LT(done, total);
    EXPECT_TRUE(!std::filesystem::exists(captured) || std::filesystem::is_empty(captured));
    dlclose(library);
  }
}

}  // namespace
