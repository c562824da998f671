/*
 * Drives SerialLink end to end against the build's printer emulator, which runs as its own process
 * and serves the two memory files the fixture writes. The tests check detection over lists of
 * ports and speeds, the identity record that Connect fills, and captures written byte for byte to
 * files in a scratch capture folder. Emulator switches select the faults: silence, damaged blocks,
 * slow answers or another answering speed. Some tests call Detect first, while others call Connect
 * or Capture directly. Failures are read either as DeviceResult codes through ResultOf or as a
 * thrown DeviceFailure, and a failed or refused capture must leave the capture folder empty.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "device/device_info.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/serial_link.h"
#include "tests/kvmfd/result_of.h"
#include "tests/serial/serial_support.h"

namespace {

using namespace kvmfd::link;
using kvmfd::test::ResultOf;
using serial_test::Emulator;
using serial_test::FileNamesIn;
using serial_test::ReadBytes;
using serial_test::TempFolder;
using vizod::DeviceResult;
using Seconds = std::chrono::duration<double>;

// Two memories of a few blocks each, the last block of each a short one.
class SerialLinkTest : public ::testing::Test {
 protected:
  // The memory files must exist before a test starts its Emulator, because the emulator is
  // launched with these paths. The capture folder is made up front so that the empty-folder checks
  // list a real folder.
  SerialLinkTest() {
    serial_test::WriteBytes(mfPath(), mf_);
    serial_test::WriteBytes(mfdPath(), mfd_);
    std::filesystem::create_directory(captures());
  }

  std::filesystem::path mfPath() const { return scratch_.path() / "printer.mf"; }
  std::filesystem::path mfdPath() const { return scratch_.path() / "printer.mfd"; }
  std::filesystem::path captures() const { return scratch_.path() / "captures"; }

  // The fixed identity values here are what the Connect checks expect, and the fab value becomes
  // the stem of each capture file name. Extra switches are appended after these, and the test that
  // passes a second --mfd-serial relies on the later value being the one served.
  std::vector<std::string> EmulatorArguments(std::vector<std::string> extra) const {
    std::vector<std::string> arguments = {
        "--mf",    mfPath().string(), "--mfd",        mfdPath().string(), "--fab",      "KV0815",
        "--model", "KAVRO TX-80",     "--mfd-serial", "MFD4711",          "--firmware", "02.03.04"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }

  // The first port never exists, so every detection and capture in these tests has to step past a
  // failing port to reach the emulator. The 1000 ms timeouts and 3 attempts bound the fault cases,
  // which must finish within 20 s.
  LinkSettings SettingsFor(const std::string& port, std::vector<int32_t> speeds = {115200}) const {
    LinkSettings settings;
    settings.ports = {"/dev/nonexistent-port", port};
    settings.speeds = speeds;
    settings.detectTimeout = std::chrono::milliseconds(1000);
    settings.replyTimeout = std::chrono::milliseconds(1000);
    settings.attempts = 3;
    settings.captureFolder = captures().string();
    return settings;
  }

  TempFolder scratch_;
  // 3 * 4096 + 100 = 12388 bytes, and the MFD memory has 5 * 4096 + 1 = 20481 bytes. The seeds
  // differ, so the two memories differ and a capture of the wrong memory would not compare equal.
  std::vector<uint8_t> mf_ = serial_test::Pattern(3 * 4096 + 100, 1);
  std::vector<uint8_t> mfd_ = serial_test::Pattern(5 * 4096 + 1, 2);
};

TEST_F(SerialLinkTest, DetectsConnectsAndCapturesBothMemoriesByteForByte) {
  Emulator emulator(EmulatorArguments({"--unpaced"}));
  SerialLink link(SettingsFor(emulator.port()));

  int16_t port = -1;
  int32_t speed = 0;
  // Detect reports the number that ends the answering device's name and the speed at which it
  // answered.
  ASSERT_TRUE(link.Detect(&port, &speed));
  EXPECT_EQ(port, PortNumber(emulator.port()));
  EXPECT_EQ(speed, 115200);

  vizod::DeviceInfo record;
  ASSERT_NO_THROW(link.Connect(record.data(), vizod::DeviceInfo::kSize));
  EXPECT_EQ(record.Model(), "KAVRO TX-80");
  EXPECT_EQ(record.SerialNumber(), "KV0815");
  EXPECT_EQ(record.MfdSerial(), "MFD4711");
  EXPECT_EQ(record.Firmware(), "02.03.04");

  // The literal kinds are paired with the file suffix each capture must get: 2 with .MF and 1 with
  // .MFD.
  for (const auto& [kind, memory, name] :
       {std::tuple{2, &mf_, "KV0815.MF"}, std::tuple{1, &mfd_, "KV0815.MFD"}}) {
    std::vector<char> buffer(512, 0);
    // On success, Capture writes the zero-terminated path of the file it wrote into the buffer,
    // and the next lines read that file back.
    ASSERT_EQ(ResultOf([&] { link.Capture(kind, buffer.data(), 512); }), DeviceResult::kOk) << name;
    EXPECT_EQ(std::string(buffer.data()), (captures() / name).string());
    EXPECT_EQ(ReadBytes(buffer.data()), *memory) << name;
  }
  // Exactly two entries means the captures left no extra or partial files behind.
  EXPECT_EQ(FileNamesIn(captures()).size(), 2u);
}

TEST_F(SerialLinkTest, ConnectNeverWritesPastTheRecordSize) {
  // A 40-character MFD serial is longer than the space the record given to Connect leaves for it.
  Emulator emulator(EmulatorArguments({"--unpaced", "--mfd-serial", std::string(40, 'S')}));
  SerialLink link(SettingsFor(emulator.port()));
  // A record that ends inside the MFD serial field, with guard bytes behind it.
  const int32_t size = vizod::DeviceInfo::kMfdSerialOffset + 5;
  // The record handed to Connect ends 5 bytes into the MFD serial field. The 64 bytes after it are
  // filled with 0xAA, so any write past `size` shows up as a changed byte.
  std::vector<uint8_t> record(size + 64, 0xAA);
  ASSERT_NO_THROW(link.Connect(record.data(), size));
  EXPECT_EQ(record[vizod::DeviceInfo::kModelOffset], 'K');
  // The last byte inside the record comes from the MFD serial, which shows that Connect truncates
  // the field rather than skipping it.
  EXPECT_EQ(record[size - 1], 'S');
  for (std::size_t i = size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xAA) << i;
}

TEST_F(SerialLinkTest, ADamagedBlockIsSentAgainAndTheDumpIsStillRight) {
  Emulator emulator(EmulatorArguments({"--unpaced", "--damage-once"}));
  // This test bypasses SerialLink and opens the port directly, so that retransmissions() can be
  // read from the session.
  auto port = SerialPort::Open(emulator.port(), 115200);
  ASSERT_TRUE(port);
  PrinterSession session(*port, 115200, SessionTimings{std::chrono::milliseconds(1000), 3});
  EXPECT_EQ(session.ReadMemory(kMemoryMfd), mfd_);
  // With --damage-once, exactly one block arrives damaged and is requested again, and the dump
  // still matches.
  EXPECT_EQ(session.retransmissions(), 1);
}

TEST_F(SerialLinkTest, FindsThePrinterAtTheSpeedItAnswersAt) {
  Emulator emulator(EmulatorArguments({"--unpaced", "--answer-speed", "9600"}));
  // Speeds are tried in the order listed, and the emulator answers only at the last one, 9600.
  SerialLink link(SettingsFor(emulator.port(), {115200, 19200, 9600}));
  int16_t port = 0;
  int32_t speed = 0;
  ASSERT_TRUE(link.Detect(&port, &speed));
  EXPECT_EQ(speed, 9600);
  std::vector<char> buffer(512, 0);
  // Capture then works at the detected speed without being told it again.
  ASSERT_EQ(ResultOf([&] { link.Capture(kMemoryMf, buffer.data(), 512); }), DeviceResult::kOk);
  EXPECT_EQ(ReadBytes(buffer.data()), mf_);
}

// Every fault gives its result within a bounded time and leaves no dump file behind.
TEST_F(SerialLinkTest, FaultsGiveTheirResultInBoundedTimeAndLeaveNoFile) {
  struct Case {
    std::vector<std::string> switches;
    bool detected;
    vizod::DeviceResult result;
  };
  // The default speed list holds only 115200, so a printer answering at 9600 is never found and is
  // offline. Silence after the first answers, or damage on every block, is found by Detect but
  // then exhausts the attempts and times out.
  const std::vector<Case> cases = {
      {{"--no-answer"}, false, DeviceResult::kOffline},
      {{"--answer-speed", "9600"}, false, DeviceResult::kOffline},
      {{"--slow"}, false, DeviceResult::kOffline},
      {{"--silence-after", "2"}, true, DeviceResult::kTimeout},
      {{"--damage-always"}, true, DeviceResult::kTimeout},
  };
  for (const auto& c : cases) {
    const std::string label = c.switches.front();
    std::vector<std::string> switches = c.switches;
    // --slow is the only case run paced, since pacing is what makes that emulator too slow to be
    // detected.
    if (label != "--slow") switches.push_back("--unpaced");
    Emulator emulator(EmulatorArguments(switches));
    SerialLink link(SettingsFor(emulator.port()));
    const auto start = std::chrono::steady_clock::now();
    // Detect accepts null output pointers when only the yes or no is wanted.
    EXPECT_EQ(link.Detect(nullptr, nullptr), c.detected) << label;
    std::vector<char> buffer(512, 0);
    EXPECT_EQ(ResultOf([&] { link.Capture(kMemoryMfd, buffer.data(), 512); }), c.result) << label;
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 20.0) << label;
    // A failed capture writes no path into the buffer, so its first byte stays 0.
    EXPECT_EQ(buffer[0], 0) << label;
    EXPECT_TRUE(FileNamesIn(captures()).empty()) << label;
  }
}

TEST_F(SerialLinkTest, RefusesWhatItCannotDoBeforeWritingAnything) {
  Emulator emulator(EmulatorArguments({"--unpaced"}));
  LinkSettings settings = SettingsFor(emulator.port());
  SerialLink link(settings);
  const std::string expected = (captures() / "KV0815.MF").string();
  std::vector<char> buffer(512, 0);

  // The path and its terminating zero must fit; one byte less is refused.
  const auto size = static_cast<int32_t>(expected.size());
  EXPECT_EQ(ResultOf([&] { link.Capture(kMemoryMf, buffer.data(), size); }),
            DeviceResult::kBufferTooSmall);
  // Only memory kinds the link knows are accepted, and 3 is not one of them.
  EXPECT_EQ(ResultOf([&] { link.Capture(3, buffer.data(), 512); }), DeviceResult::kInvalidArgument);
  // This check sits before the successful capture, so it proves that both refusals wrote nothing.
  EXPECT_TRUE(FileNamesIn(captures()).empty());
  EXPECT_EQ(ResultOf([&] { link.Capture(kMemoryMf, buffer.data(), size + 1); }), DeviceResult::kOk);
  EXPECT_EQ(std::string(buffer.data()), expected);

  // A capture folder that cannot be made is a write failure.
  serial_test::WriteBytes(scratch_.path() / "plain-file", {1});
  settings.captureFolder = (scratch_.path() / "plain-file" / "sub").string();
  // Reconfigure gives the existing link the changed capture folder without building a new
  // SerialLink.
  link.Reconfigure(settings);
  EXPECT_EQ(ResultOf([&] { link.Capture(kMemoryMfd, buffer.data(), 512); }),
            DeviceResult::kWriteFailed);
}

TEST_F(SerialLinkTest, NoPortAnsweringMeansOffline) {
  // /dev/null opens but never answers, so the link finds no printer on any port.
  LinkSettings settings = SettingsFor("/dev/null");
  SerialLink link(settings);
  std::vector<char> buffer(512, 0);
  EXPECT_FALSE(link.Detect(nullptr, nullptr));
  EXPECT_EQ(ResultOf([&] { link.Connect(reinterpret_cast<uint8_t*>(buffer.data()), 512); }),
            DeviceResult::kOffline);
  EXPECT_EQ(ResultOf([&] { link.Capture(kMemoryMf, buffer.data(), 512); }), DeviceResult::kOffline);
}

// A port this user may not open says so, with the group that may, rather than "no printer".
TEST_F(SerialLinkTest, APortRefusedToTheUserNamesItsGroup) {
  // The root user opens files regardless of permission bits, which would defeat the refusal this
  // test needs.
  if (geteuid() == 0) GTEST_SKIP() << "root opens every port";
  const std::filesystem::path port = scratch_.path() / "ttyS9";
  // An ordinary file with every permission bit removed, so a non-root user's open fails with a
  // permission error.
  serial_test::WriteBytes(port, {});
  std::filesystem::permissions(port, std::filesystem::perms::none);
  SerialLink link(SettingsFor(port.string()));
  std::vector<char> buffer(512, 0);
  try {
    link.Capture(kMemoryMf, buffer.data(), 512);
    ADD_FAILURE() << "captured from a port it may not open";
  } catch (const kvmfd::DeviceFailure& failure) {
    EXPECT_EQ(failure.result(), DeviceResult::kOffline);
    // The system reason must name the refused port path, and then a group.
    EXPECT_NE(failure.systemReason().find("sem permissão para abrir a porta " + port.string()),
              std::string::npos)
        << failure.systemReason();
    EXPECT_NE(failure.systemReason().find("grupo "), std::string::npos) << failure.systemReason();
  }
}

}  // namespace
