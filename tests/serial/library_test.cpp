#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/device_info.h"
#include "device/kvmfd_api.h"
#include "kvmfd/serial_settings.h"
#include "tests/serial/emulator_process.h"

namespace {

using serial_test::EmulatorProcess;
using serial_test::ReadBytes;
using serial_test::ScratchFolder;

// The built library, installed in a folder of its own beside its settings file, found and
// driven through its exported operations only.
TEST(SerialLibrary, ReadsItsSettingsBesideItselfAndCapturesThroughTheExports) {
  ScratchFolder scratch;
  const auto mf = serial_test::Pattern(9000, 3), mfd = serial_test::Pattern(20000, 4);
  serial_test::WriteBytes(scratch.path() / "a.mf", mf);
  serial_test::WriteBytes(scratch.path() / "a.mfd", mfd);
  EmulatorProcess emulator({"--unpaced", "--mf", (scratch.path() / "a.mf").string(), "--mfd",
                            (scratch.path() / "a.mfd").string(), "--fab", "KV77"});

  const auto install = scratch.path() / "install";
  std::filesystem::create_directory(install);
  std::filesystem::copy_file(VIZOD_KVMFD_LIBRARY, install / "libkvmfd.so");
  std::ofstream(install / kvmfd::link::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=500\r\n"
      << "[Capture]\r\nFolder=" << (scratch.path() / "captured").string() << "\r\n";

  void* library = dlopen((install / "libkvmfd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto detect = reinterpret_cast<KAVRO_DetectarECF_t>(dlsym(library, "KAVRO_DetectarECF"));
  auto connect = reinterpret_cast<KAVRO_ConectarECF_t>(dlsym(library, "KAVRO_ConectarECF"));
  auto capture =
      reinterpret_cast<KAVRO_CapturarDispositivo_t>(dlsym(library, "KAVRO_CapturarDispositivo"));
  ASSERT_TRUE(detect && connect && capture);

  // Capturing with nothing detected yet detects first.
  std::vector<char> mfPath(512, 0), mfdPath(512, 0);
  ASSERT_EQ(capture(2, 0, mfPath.data(), 512, 0, 0, 0), 0);
  ASSERT_EQ(capture(1, 0, mfdPath.data(), 512, 0, 0, 0), 0);
  EXPECT_EQ(ReadBytes(mfPath.data()), mf);
  EXPECT_EQ(ReadBytes(mfdPath.data()), mfd);
  EXPECT_EQ(std::filesystem::path(mfPath.data()), scratch.path() / "captured" / "KV77.MF");

  int16_t port = -1;
  int32_t speed = 0;
  ASSERT_NE(detect(0, &port, &speed), 0);
  EXPECT_EQ(port, kvmfd::link::PortNumber(emulator.port()));
  EXPECT_EQ(speed, 115200);
  vizod::DeviceInfo record;
  ASSERT_NE(connect(0, record.data(), vizod::DeviceInfo::kSize), 0);
  EXPECT_EQ(record.SerialNumber(), "KV77");
  dlclose(library);
}

}  // namespace
