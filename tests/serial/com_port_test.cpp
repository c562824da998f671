// The serial link over a Windows COM port. The test run maps the port named by
// VIZOD_TEST_COM_PORT to a printer emulator that serves the sample printer's dumps; without it
// only what needs no printer is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kvmfd/serial_port.h"
#include "kvmfd/serial_session.h"
#include "kvmfd/serial_settings.h"

namespace {

using namespace kvmfd::link;
using namespace std::chrono_literals;

std::vector<uint8_t> SampleBytes(const char* name) {
  std::ifstream in(std::filesystem::path(VIZOD_SAMPLES) / "printer" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ComPort, DetectionTriesCom1ToCom16) {
  std::vector<std::string> expected;
  for (int n = 1; n <= 16; ++n) expected.push_back("COM" + std::to_string(n));
  EXPECT_EQ(DefaultPorts(), expected);
  EXPECT_EQ(PortNumber("COM16"), 16);
  EXPECT_FALSE(SerialPort::Open("COM99", 115200));
}

TEST(ComPort, ReadsThePrintersMemoryWithoutWaitingLongerThanNeeded) {
  const char* name = std::getenv("VIZOD_TEST_COM_PORT");
  if (name == nullptr) GTEST_SKIP() << "no COM port leads to a printer";
  auto port = SerialPort::Open(name, 115200);
  ASSERT_TRUE(port);

  // Nothing is sent, so nothing comes: the read ends at its deadline.
  uint8_t byte = 0;
  const auto start = Clock::now();
  EXPECT_EQ(port->ReadSome(std::span(&byte, 1), start + 300ms), 0);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 290ms);
  EXPECT_LT(waited, 2s);

  // An answer is taken as soon as it is there, not when the wait for it ends.
  PrinterSession session(*port, 115200, SessionTimings{5000ms, 1});
  const auto asked = Clock::now();
  EXPECT_EQ(session.Identify().serial, "KV0820190004711");
  EXPECT_LT(Clock::now() - asked, 2s);
  EXPECT_EQ(session.ReadMemory(2), SampleBytes("SAMPLE.MF"));
  EXPECT_EQ(session.retransmissions(), 0);
}

}  // namespace
