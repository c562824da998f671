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
#include "tests/serial/emulator_process.h"

namespace {

using serial_test::EmulatorProcess;
using serial_test::ReadBytes;
using serial_test::ScratchFolder;

// A printer's pair of signed dumps: who it is, one user, one coupon.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SignedDumps() {
  kvmfd::MfDump mf;
  mf.id.serial = "KV0815000000000000042";
  mf.id.brand = "KAVRO";
  mf.id.model = "KAVRO TX-80";
  mf.id.firmware = "02.03.04";
  mf.id.mfdSerial = "MFD00000000000000042";
  kvmfd::User user;
  user.number = 1;
  user.cnpj = "11222333000181";
  user.im = "12345678";
  mf.users.push_back(user);
  mf.currentUser = 1;
  kvmfd::MfdDump mfd;
  mfd.serial = mf.id.serial;
  mfd.mfdSerial = mf.id.mfdSerial;
  mfd.model = mf.id.model;
  kvmfd::Coupon coupon;
  coupon.user = 1;
  coupon.ccf = coupon.coo = 1;
  coupon.date = 20261102;
  coupon.time = 101500;
  coupon.netTotal = coupon.subtotal = 1500;
  kvmfd::CouponItem item;
  item.number = 1;
  item.code = "S1";
  item.description = "Servi\xe7o";  // Windows-1252
  item.quantity = 1;
  item.unit = "UN";
  item.unitPrice = 1500;
  item.netTotal = 1500;
  item.totaliser = "01S0500";
  coupon.items.push_back(item);
  mfd.documents.push_back(coupon);
  const std::string key = std::string(VIZOD_SAMPLES) + "/printer/demo-private.pem";
  return {kvmfd::SignDump(kvmfd::EncodeDump(mf), key),
          kvmfd::SignDump(kvmfd::EncodeDump(mfd), key)};
}

// The built library, installed in a folder of its own beside its settings file, found and
// driven through its exported operations only.
TEST(SerialLibrary, ReadsItsSettingsBesideItselfAndCapturesThroughTheExports) {
  ScratchFolder scratch;
  const auto [mf, mfd] = SignedDumps();
  serial_test::WriteBytes(scratch.path() / "a.mf", mf);
  serial_test::WriteBytes(scratch.path() / "a.mfd", mfd);
  EmulatorProcess emulator({"--unpaced", "--mf", (scratch.path() / "a.mf").string(), "--mfd",
                            (scratch.path() / "a.mfd").string()});

  const auto install = scratch.path() / "install";
  std::filesystem::create_directory(install);
  std::filesystem::copy_file(VIZOD_KVMFD_LIBRARY, install / "libkvmfd.so");
  std::ofstream(install / kvmfd::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=500\r\n"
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
            scratch.path() / "captured" / "KV0815000000000000042.MF");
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
  EXPECT_EQ(record.SerialNumber(), "KV0815000000000000042");
  EXPECT_EQ(record.Model(), "KAVRO TX-80");
  EXPECT_EQ(record.Firmware(), "02.03.04");
  EXPECT_EQ(record.MfdSerial(), "MFD00000000000000042");
  dlclose(library);
}

}  // namespace
