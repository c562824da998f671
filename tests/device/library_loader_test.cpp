#include "device/library_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "device/device_info.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const UserError& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(LibraryLoader, FindsTheLibraryInTheProgramsFolder) {
  // The tests run from the folder the library is built into, as the program is installed.
  ASSERT_TRUE(std::filesystem::exists(ProgramFolder() + DeviceLibraryFileName()));
  auto library = OpenDeviceLibrary();
  DeviceInfo info;
  EXPECT_EQ(library->ExtrairInformacoesECF("/no/such/dump.MF", info.data(), DeviceInfo::kSize, 0),
            7);
}

TEST(LibraryLoader, CallsGoThroughToTheLibraryAtAPath) {
  auto library = OpenDeviceLibraryAt(KVMFD_LIBRARY_PATH);
  int16_t port = -1;
  int32_t speed = -1;
  EXPECT_EQ(library->DetectarECF(0, &port, &speed), 0);  // no printer on this machine
  EXPECT_EQ(library->ArquivoEletronicoCOTEPE("a", "b", "c", "not a date", "x", 28), 2);
}

TEST(LibraryLoader, MissingLibraryIsReportedWhenFirstNeeded) {
  const std::string path = "/no/such/folder/libkvmfd.so";
  auto library = OpenDeviceLibraryAt(path);  // opening alone never fails
  DeviceInfo info;
  const std::string message =
      MessageOf([&] { library->ExtrairInformacoesECF("x", info.data(), DeviceInfo::kSize, 0); });
  EXPECT_NE(message.find("Biblioteca do ECF não encontrada"), std::string::npos) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("KAVRO_ExtrairInformacoesECF"), std::string::npos) << message;
}

// A bare name is looked for where the system keeps libraries, never in the current folder, where
// anyone may have left a file of that name.
TEST(LibraryLoader, BareNameIsNotTakenFromTheCurrentFolder) {
  const test::TempFolder scratch;
  const auto& folder = scratch.path();
  const std::string name = std::string("planted-") + DeviceLibraryFileName();
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, folder / name);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto library = OpenDeviceLibraryAt(name);
  DeviceInfo info;
  const std::string message =
      MessageOf([&] { library->ExtrairInformacoesECF("x", info.data(), DeviceInfo::kSize, 0); });
  std::filesystem::current_path(previous);
  library.reset();
  EXPECT_NE(message.find("Biblioteca do ECF não encontrada"), std::string::npos) << message;
}

// The three questions of our own library are asked only of a loaded library that has them; a
// library without them (or none at all) answers nothing and never fails.
TEST(LibraryLoader, OptionalQuestionsAnswerNothingWhenTheLibraryCannotTell) {
  auto ours = OpenDeviceLibraryAt(KVMFD_LIBRARY_PATH);
  EXPECT_EQ(ours->DetectedPort(), std::nullopt);  // not loaded yet
  int16_t port = 0;
  int32_t speed = 0;
  ASSERT_EQ(ours->DetectarECF(0, &port, &speed), 0);  // loads it; no printer on this machine
  EXPECT_EQ(ours->DetectedPort(), std::nullopt);
  EXPECT_EQ(ours->CaptureProgressNow().has_value(), false);
  EXPECT_EQ(ours->LastFailureReason(), std::nullopt);  // the detection failed for no file

  auto makers = OpenDeviceLibraryAt(PARTIAL_LIBRARY_PATH);
  ASSERT_EQ(makers->DetectarECF(0, &port, &speed), 1);
  EXPECT_EQ(makers->DetectedPort(), std::nullopt);
  EXPECT_EQ(makers->CaptureProgressNow().has_value(), false);
  EXPECT_EQ(makers->LastFailureReason(), std::nullopt);

  auto missing = OpenDeviceLibraryAt("/no/such/folder/libkvmfd.so");
  EXPECT_EQ(missing->DetectedPort(), std::nullopt);
  EXPECT_EQ(missing->CaptureProgressNow().has_value(), false);
  EXPECT_EQ(missing->LastFailureReason(), std::nullopt);
}

// A file that is there but cannot be used is reported with what is wrong with it and the package
// to take, never passed over for another copy.
TEST(LibraryLoader, UnusableLibraryFileSaysWhatIsWrong) {
  // The headers' first bytes, as far as the loader reads them: i386 ELF and PE files.
  std::string elf32(64, '\0');
  elf32.replace(0, 7,
                "\x7f"
                "ELF\x01\x01\x01");
  elf32.replace(18, 1, "\x03");
  std::string pe32(256, '\0');
  pe32.replace(0, 2, "MZ");
  pe32.replace(0x3C, 1, "\x80");
  pe32.replace(0x80, 6, std::string("PE\0\0\x4c\x01", 6));
#if defined(_WIN32)
  const std::string otherWidth = pe32;
  const std::string otherSystem = elf32;
  const char* otherPackage = sizeof(void*) == 8 ? "vizod-u-windows-i686" : "vizod-u-windows-x86_64";
#else
  const std::string otherWidth = elf32;
  const std::string otherSystem = pe32;
  const char* otherPackage = "biblioteca de 64 bits";
#endif
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> says;
  } cases[] = {
      {"other-width", otherWidth, {"é de 32 bits", otherPackage}},
      {"other-system", otherSystem, {"é para outro sistema"}},
      {"text", "[Serial]\r\nPorts=COM3\r\n", {"não é ", "reinstale o pacote"}},
      {"empty", "", {"não é ", "reinstale o pacote"}},
  };
  const test::TempFolder scratch;
  for (const auto& row : cases) {
    const std::string path = scratch.Path(std::string(row.file) + "-" + DeviceLibraryFileName());
    test::WriteFile(path, row.bytes);
    auto library = OpenDeviceLibraryAt(path);
    DeviceInfo info;
    const std::string message =
        MessageOf([&] { library->ExtrairInformacoesECF("x", info.data(), DeviceInfo::kSize, 0); });
    EXPECT_NE(message.find(path), std::string::npos) << row.file << ": " << message;
    for (const auto& words : row.says)
      EXPECT_NE(message.find(words), std::string::npos) << row.file << ": " << message;
  }
  // A library, but not the device library.
  auto unrelated = OpenDeviceLibraryAt(UNRELATED_LIBRARY_PATH);
  int16_t port = 0;
  int32_t speed = 0;
  const std::string message = MessageOf([&] { unrelated->DetectarECF(0, &port, &speed); });
  EXPECT_NE(message.find("não é a biblioteca do ECF"), std::string::npos) << message;
}

TEST(LibraryLoader, MissingOperationIsReportedByName) {
  auto library = OpenDeviceLibraryAt(PARTIAL_LIBRARY_PATH);
  int16_t port = 0;
  int32_t speed = 0;
  EXPECT_EQ(library->DetectarECF(0, &port, &speed), 1);
  EXPECT_EQ(port, 3);
  DeviceInfo info;
  EXPECT_EQ(library->ExtrairInformacoesECF("x", info.data(), DeviceInfo::kSize, 0), 2);

  const std::string message =
      MessageOf([&] { library->ArquivoEletronicoCOTEPE("a", "b", "c", "d", "e", 28); });
  EXPECT_NE(message.find("KAVRO_ArquivoEletronicoCOTEPE"), std::string::npos) << message;
  EXPECT_NE(message.find(PARTIAL_LIBRARY_PATH), std::string::npos) << message;
  EXPECT_NE(MessageOf([&] {
              library->ConectarECF(0, info.data(), DeviceInfo::kSize);
            }).find("KAVRO_ConectarECF"),
            std::string::npos);
}

}  // namespace
}  // namespace vizod
