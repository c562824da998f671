/*
 * Drives the installed command-line program end to end over an emulated serial printer. Each test
 * copies vizod-cli and the device library into one install folder and writes the library's
 * settings file beside them, naming the emulator's port, a capture folder and the sample public
 * key. The first test runs generate automatically and manually from the same dumps, then compares
 * the RPS files and the captures. The second runs archive automatically and then verifies the
 * archive it wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kvmfd/dump_format.h"
#include "kvmfd/library_settings.h"
#include "tests/serial/serial_support.h"

namespace {

using serial_test::ReadBytes;

// The program and its device library installed side by side, the library's settings pointing at
// the emulator: the automatic run captures the dumps over the link and gives the RPS file that
// the manual run gives from the same dumps.
TEST(AutomaticMode, GivesTheRpsFileOfManualModeFromTheSameDumps) {
  serial_test::TempFolder scratch;
  const auto& root = scratch.path();
  // The sample printer's month: the whole program's main job, over the link.
  const std::filesystem::path samples = std::filesystem::path(VIZOD_SAMPLES) / "printer";
  // The serial read from the sample MF names both the expected RPS file and the capture files.
  const auto mf = ReadBytes(samples / "SAMPLE.MF"), mfd = ReadBytes(samples / "SAMPLE.MFD");
  const auto read = kvmfd::ReadDump(mf);
  ASSERT_TRUE(read.mf);
  const std::string serial = read.mf->id.serial;
  // The emulator and the later manual run read the same copies, so both runs work from identical
  // dumps.
  serial_test::WriteBytes(root / "printer.mf", mf);
  serial_test::WriteBytes(root / "printer.mfd", mfd);
  serial_test::Emulator emulator({"--unpaced", "--mf", (root / "printer.mf").string(), "--mfd",
                                  (root / "printer.mfd").string()});

  const auto install = root / "install";
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(VIZOD_CLI, install / "vizod-cli");
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, install / "libkvmfd.so");
  // The copied program is given owner read, write and execute so it can be started from the
  // install folder.
  std::filesystem::permissions(install / "vizod-cli", std::filesystem::perms::owner_all);
  // INI-style sections with CRLF line ends: the port to detect on, the folder captures go to, and
  // the sample public key.
  std::ofstream(install / kvmfd::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=2000\r\n"
      << "[Capture]\r\nFolder=" << (root / "captured").string() << "\r\n"
      << "[Assinatura]\r\nChavePublica1=" << (samples / "demo-public.pem").string() << "\r\n";
  // Separate output folders keep the two runs' RPS files, which share one name, apart.
  for (const char* folder : {"automatic", "manual"})
    std::filesystem::create_directory(root / folder);

  const std::string cli = (install / "vizod-cli").string();
  const std::vector<std::string> period = {"--from", "2026-11-01", "--to", "2026-11-30"};
  // Builds cli generate, then the given words, the shared period, the run's output folder and one
  // register folder used by both runs; words is taken by value so each call starts from its own
  // list.
  auto run = [&](std::vector<std::string> words, const char* folder) {
    words.insert(words.begin(), {cli, "generate"});
    words.insert(words.end(), period.begin(), period.end());
    words.insert(words.end(), {"--out", (root / folder).string()});
    words.insert(words.end(), {"--register", (root / "registro").string()});
    return vizod::test::RunProgram(words);
  };
  const vizod::test::ProgramRun automaticRun = run({"--automatic"}, "automatic");
  ASSERT_EQ(automaticRun.status, 0) << automaticRun.err;
  const vizod::test::ProgramRun manualRun = run(
      {"--mf", (root / "printer.mf").string(), "--mfd", (root / "printer.mfd").string()}, "manual");
  ASSERT_EQ(manualRun.status, 0) << manualRun.err;

  EXPECT_NE(automaticRun.out.find("ECF detectado!"), std::string::npos);
  // The port the library opened, not a COM number made up from it.
  const std::string portLine = "   Porta: " + emulator.port();
  // The port line must end right after the emulator's port name, with LF or CR, so a longer name
  // that merely starts with it fails.
  const std::size_t portAt = automaticRun.out.find(portLine);
  ASSERT_NE(portAt, std::string::npos) << automaticRun.out;
  EXPECT_TRUE(automaticRun.out.compare(portAt + portLine.size(), 1, "\n") == 0 ||
              automaticRun.out.compare(portAt + portLine.size(), 1, "\r") == 0)
      << automaticRun.out;
  // For this period the name is RPS_, the serial, then _20261101_20261130 and .TXT.
  const std::string rps = "RPS_" + serial + "_20261101_20261130.TXT";
  const auto automatic = ReadBytes(root / "automatic" / rps);
  EXPECT_FALSE(automatic.empty());
  EXPECT_EQ(automatic, ReadBytes(root / "manual" / rps));
  // The captures are the printer's dumps, byte for byte.
  EXPECT_EQ(ReadBytes(root / "captured" / (serial + ".MF")), mf);
  EXPECT_EQ(ReadBytes(root / "captured" / (serial + ".MFD")), mfd);
}

}  // namespace

namespace {

// The archive of a captured printer keeps the dumps the printer sent, and they verify.
TEST(AutomaticMode, ArchivesTheDumpsThePrinterSends) {
  serial_test::TempFolder scratch;
  const auto& root = scratch.path();
  const std::filesystem::path samples = std::filesystem::path(VIZOD_SAMPLES) / "printer";
  serial_test::Emulator emulator({"--unpaced", "--mf", (samples / "SAMPLE.MF").string(), "--mfd",
                                  (samples / "SAMPLE.MFD").string()});
  const auto install = root / "install";
  std::filesystem::create_directories(install);
  std::filesystem::create_directory(root / "out");
  std::filesystem::copy_file(VIZOD_CLI, install / "vizod-cli");
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, install / "libkvmfd.so");
  std::filesystem::permissions(install / "vizod-cli", std::filesystem::perms::owner_all);
  std::ofstream(install / kvmfd::kSettingsFileName)
      << "[Serial]\r\nPorts=" << emulator.port() << "\r\nSpeeds=115200\r\nDetectTimeout=2000\r\n"
      << "[Capture]\r\nFolder=" << (root / "captured").string() << "\r\n"
      << "[Assinatura]\r\nChavePublica1=" << (samples / "demo-public.pem").string() << "\r\n";
  const std::string cli = (install / "vizod-cli").string();

  // The emulator here serves the sample files themselves, so the archived dumps can be compared
  // with them byte for byte.
  const auto archived =
      vizod::test::RunProgram({cli, "archive", "--automatic", "--out", (root / "out").string()});
  ASSERT_EQ(archived.status, 0) << archived.err;
  // The archive goes into one new folder under out; its name is not predicted, so it is taken from
  // the listing.
  const auto folders = vizod::test::FileNamesIn(root / "out");
  ASSERT_EQ(folders.size(), 1u);
  const auto archive = root / "out" / folders.front();
  // The archived dumps are named after the sample printer's serial.
  EXPECT_EQ(ReadBytes(archive / "KV0820190004711.MFD"), ReadBytes(samples / "SAMPLE.MFD"));
  EXPECT_EQ(ReadBytes(archive / "KV0820190004711.MF"), ReadBytes(samples / "SAMPLE.MF"));
  // A second run checks the archive just written and must exit with 0.
  const auto verified = vizod::test::RunProgram({cli, "archive", "--verify", archive.string()});
  EXPECT_EQ(verified.status, 0) << verified.err;
}

}  // namespace
