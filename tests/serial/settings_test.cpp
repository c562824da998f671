/*
 * Checks the parsing of the link's settings text, loading it from a KVMFD.INI in a given folder,
 * taking the port number from a device name, and building capture file names from a printer
 * serial.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kvmfd/serial_link.h"
#include "kvmfd/serial_settings.h"
#include "tests/serial/serial_support.h"

namespace {

using namespace kvmfd::link;

TEST(SerialSettings, ReadsEveryKeyAndKeepsDefaultsForMissingOrUnusableValues) {
  // Section names match in any case, lines may end in CRLF, and lines starting with ';' are
  // skipped. Empty port entries are dropped and spaces around entries trimmed, and the speed
  // entries "fast" and 12 are dropped while the others stay.
  const auto settings = ParseLinkSettings(
      "; printer link\r\n"
      "[serial]\r\n"
      "Ports = /dev/pts/3 , /dev/ttyUSB1,,\r\n"
      "Speeds=9600, fast, 115200, 12\r\n"
      "DetectTimeout=250\r\n"
      "ReplyTimeout=0\r\n"
      "Attempts=3\r\n"
      "[Capture]\r\n"
      "Folder = /srv/dumps\r\n");
  EXPECT_EQ(settings.ports, (std::vector<std::string>{"/dev/pts/3", "/dev/ttyUSB1"}));
  EXPECT_EQ(settings.speeds, (std::vector<int32_t>{9600, 115200}));
  EXPECT_EQ(settings.detectTimeout.count(), 250);
  EXPECT_EQ(settings.replyTimeout.count(), 1000);  // 0 is out of range: the default stays
  EXPECT_EQ(settings.attempts, 3);
  EXPECT_EQ(settings.captureFolder, "/srv/dumps");

  // Speeds with no usable entry and an empty Ports fall back to their defaults. Folder under a
  // section other than Capture is ignored.
  const auto defaults = ParseLinkSettings("[Serial]\nSpeeds=none\nPorts=\n[Other]\nFolder=/x\n");
  EXPECT_EQ(defaults.speeds, DefaultSpeeds());
  EXPECT_EQ(defaults.ports, DefaultPorts());
  EXPECT_EQ(defaults.captureFolder, DefaultCaptureFolder());
}

TEST(SerialSettings, FileBesideTheLibraryWithARelativeCaptureFolder) {
  serial_test::TempFolder scratch;
  const std::string folder = scratch.path().string() + "/";
  // The folder is given with a trailing slash. With no file there yet, the default capture folder
  // stays.
  EXPECT_EQ(LoadLinkSettings(folder).captureFolder, DefaultCaptureFolder());  // no file yet
  std::ofstream(scratch.path() / "KVMFD.INI") << "[Capture]\nFolder=dumps\n";
  // A relative Folder value is resolved against the folder holding the settings file.
  EXPECT_EQ(std::filesystem::path(LoadLinkSettings(folder).captureFolder),
            scratch.path() / "dumps");
}

TEST(SerialSettings, PortNumberIsTheNumberEndingTheDeviceName) {
  const std::vector<std::pair<std::string, int16_t>> cases = {
      {"/dev/pts/7", 7}, {"COM12", 12}, {"/dev/ttyUSB0", 0},  {"/dev/ttyS31", 31},
      {"/dev/null", 0},  {"", 0},       {"/dev/tty123456", 0}};
  for (const auto& [path, number] : cases) EXPECT_EQ(PortNumber(path), number) << path;
}

TEST(SerialCapture, FileNameFromThePrinterCannotLeaveTheCaptureFolder) {
  // The serial is trimmed, and slashes and dots are removed, so "../../etc/passwd" becomes
  // "etcpasswd". A serial left with no characters gets a fixed stem instead. The kind chooses the
  // .MF or .MFD suffix.
  const std::vector<std::tuple<std::string, int32_t, std::string>> cases = {
      {"KV0123456789", kMemoryMf, "KV0123456789.MF"},
      {" KV01 ", kMemoryMfd, "KV01.MFD"},
      {"../../etc/passwd", kMemoryMf, "etcpasswd.MF"},
      {"/", kMemoryMfd, "ECF.MFD"},
  };
  for (const auto& [serial, kind, name] : cases) EXPECT_EQ(CaptureFileName(serial, kind), name);
}

}  // namespace
