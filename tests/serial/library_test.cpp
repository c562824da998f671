#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// The built library, installed in a folder of its own beside its settings file, found and
// driven through its exported operations only.
TEST(SerialLibrary, ReadsItsSettingsBesideItselfAndCapturesThroughTheExports) {
  TempFolder scratch;
  const auto [mf, mfd] = serial_test::SignedDumps();
  serial_test::WriteBytes(scratch.path() / "a.mf", mf);
  serial_test::WriteBytes(scratch.path() / "a.mfd", mfd);
  Emulator emulator({"--unpaced", "--mf", (scratch.path() / "a.mf").string(), "--mfd",
                     (scratch.path() / "a.mfd").string()});

  const auto install = scratch.path() / "install";
  std::filesystem::create_directory(install);
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, install / "libkvmfd.so");
  std::ofstream(install / kvmfd::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=2000\r\n"
      << "[Capture]\r\nFolder=" << (scratch.path() / "captured").string() << "\r\n";

  void* library = dlopen((install / "libkvmfd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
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

}  // namespace
