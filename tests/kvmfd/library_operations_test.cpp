// The two dump operations as the built libkvmfd.so answers them through the loader, and the
// reason it gives for a failed write.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "device/device_info.h"
#include "device/library_loader.h"
#include "device/short_date.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/device_failure.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

using namespace std::chrono;

std::string Date(int y, unsigned m, unsigned d) {
  return vizod::FormatShortDate(year_month_day{year(y), month(m), day(d)});
}

class LibraryOperationsTest : public ::testing::Test {
 protected:
  int16_t Extract(const std::string& path, vizod::DeviceInfo& info) {
    return library_->ExtrairInformacoesECF(path.c_str(), info.data(), vizod::DeviceInfo::kSize, 0);
  }
  int16_t Cotepe(const std::string& mf, const std::string& mfd, const std::string& out,
                 const std::string& start, const std::string& end) {
    return library_->ArquivoEletronicoCOTEPE(mf.c_str(), mfd.c_str(), out.c_str(), start.c_str(),
                                             end.c_str(), 28);
  }
  // Every name in the folder, so a test can see that nothing was left behind.
  std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  std::unique_ptr<vizod::DeviceLibrary> library_ = vizod::OpenDeviceLibraryAt(KVMFD_LIBRARY_PATH);
  test::TempFolder dir_;
  test::DumpPaths small_ =
      test::WriteDumps(dir_, test::ReadFile(test::DataFile("small.scn")), "SMALL");
};

TEST_F(LibraryOperationsTest, MfDumpFillsTheIdentificationAndTheUsersIm) {
  vizod::DeviceInfo info;
  ASSERT_EQ(Extract(small_.mf, info), 2);
  EXPECT_EQ(info.SerialNumber(), "KV0300000000000417");
  EXPECT_EQ(info.Model(), "KV-TH300");
  EXPECT_EQ(info.Firmware(), "01.03.07");
  EXPECT_EQ(info.MfdSerial(), "MFD0300000417");
  EXPECT_EQ(info.CurrentUser(), 2);
  EXPECT_EQ(info.UserIm(1), "12345678");
  EXPECT_EQ(info.UserIm(2), "3.456.789-0");
  EXPECT_EQ(info.UserIm(3), "");

  ASSERT_EQ(Extract(small_.mfd, info), 1);
  EXPECT_EQ(info.SerialNumber(), "KV0300000000000417");
  EXPECT_EQ(info.MfdSerial(), "MFD0300000417");
  EXPECT_EQ(info.UserIm(2), "");  // each read refills the whole record
}

// Users whose IM field would overlap the identification fields stay out of the record.
TEST_F(LibraryOperationsTest, OnlyUsersWhoseFieldFitsAreStored) {
  std::string text =
      "printer | serial=KV0900000000000009 | mfd=MFD-LONG-SERIAL-00009 | model=KV-TH900 | "
      "firmware=09.09.09\n";
  for (int n = 1; n <= 14; ++n)
    text += "user | " + std::to_string(n) + " | im=IM-OF-USER-" + std::to_string(n) + "-XXXXXXX\n";
  text += "current-user | 14\n";
  const auto paths = test::WriteDumps(dir_, text, "MANY");
  vizod::DeviceInfo info;
  ASSERT_EQ(Extract(paths.mf, info), 2);
  EXPECT_EQ(info.UserIm(12), "IM-OF-USER-12-XXXXXXX");
  EXPECT_EQ(info.CurrentUser(), 14);
  EXPECT_EQ(info.Firmware(), "09.09.09");
  EXPECT_EQ(info.MfdSerial(), "MFD-LONG-SERIAL-00009");
  EXPECT_EQ(info.SerialNumber(), "KV0900000000000009");
}

TEST_F(LibraryOperationsTest, NeverWritesPastTheSizeGiven) {
  std::vector<uint8_t> buffer(vizod::DeviceInfo::kSize + 64, 0xAA);
  ASSERT_EQ(library_->ExtrairInformacoesECF(small_.mf.c_str(), buffer.data(),
                                            vizod::DeviceInfo::kSize, 0),
            2);
  for (std::size_t k = vizod::DeviceInfo::kSize; k < buffer.size(); ++k)
    ASSERT_EQ(buffer[k], 0xAA) << k;

  std::vector<uint8_t> small(100, 0xAA);
  EXPECT_EQ(library_->ExtrairInformacoesECF(small_.mf.c_str(), small.data(), 100, 0), 14);
  EXPECT_EQ(small, std::vector<uint8_t>(100, 0xAA));
  EXPECT_EQ(library_->ExtrairInformacoesECF(small_.mf.c_str(), nullptr, 1933, 0), 30);
}

TEST_F(LibraryOperationsTest, UnusableDumpsGiveTheirCodes) {
  auto bytes = test::ReadBytes(small_.mf);
  const std::string truncated = dir_.Path("TRUNC.MF"), foreign = dir_.Path("FOREIGN.MF"),
                    unsignedDump = dir_.Path("UNSIGNED.MF"), tampered = dir_.Path("TAMPERED.MF");
  test::WriteBytes(truncated, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
  test::WriteFile(foreign, "[CONFIG]\r\nMUNICIPIO=SP\r\n");
  test::WriteBytes(unsignedDump, std::vector<uint8_t>(bytes.begin(), bytes.end() - 68));
  bytes[30] ^= 0x20;
  test::WriteBytes(tampered, bytes);

  const std::vector<std::pair<std::string, int16_t>> cases = {{dir_.Path("ABSENT.MF"), 7},
                                                              {truncated, 11},
                                                              {foreign, 11},
                                                              {unsignedDump, 27},
                                                              {tampered, 28}};
  for (const auto& [path, code] : cases) {
    vizod::DeviceInfo info;
    info.SetText(vizod::DeviceInfo::kSerialOffset, 22, "stale");
    EXPECT_EQ(Extract(path, info), code) << path;
    EXPECT_EQ(info.SerialNumber(), "") << path;
    // The COTEPE export refuses the same dump in either place with the same code.
    const std::string out = dir_.Path("TDM.TXT");
    EXPECT_EQ(Cotepe(path, small_.mfd, out, Date(2026, 11, 1), Date(2026, 11, 30)), code) << path;
    EXPECT_EQ(Cotepe(small_.mf, path, out, Date(2026, 11, 1), Date(2026, 11, 30)), code) << path;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(LibraryOperationsTest, CotepeExportWritesThePeriodsFile) {
  const std::string out = dir_.Path("TDMKV0300000000000417.TXT");
  ASSERT_EQ(Cotepe(small_.mf, small_.mfd, out, Date(2026, 11, 1), Date(2026, 11, 30)), 0);
  const std::string text = test::ReadFile(out);
  EXPECT_EQ(text.compare(0, 3, "E01"), 0);
  EXPECT_NE(text.find("2026110120261130"), std::string::npos);
  // A second export replaces the file whole.
  ASSERT_EQ(Cotepe(small_.mf, small_.mfd, out, Date(2026, 11, 2), Date(2026, 11, 2)), 0);
  EXPECT_LT(test::ReadFile(out).size(), text.size());
  EXPECT_EQ(FilesIn(dir_.path()), 3u);
}

// A file of many megabytes, written block by block as its records are made, is the same text
// record for record as the one made whole.
TEST_F(LibraryOperationsTest, LargeCotepeFileIsWrittenWhole) {
  std::string scenario =
      "printer | serial=KV0100000000000001 | mfd=MFD01 | brand=KAVRO | model=KV-TH100\n"
      "user | 1 | cnpj=11222333000181 | im=87654321 | name=Bazar Um\n"
      "current-user | 1\n";
  for (int day = 1; day <= 30; ++day) {
    for (int coupon = 0; coupon < 150; ++coupon) {
      scenario += "coupon | 2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                  " 10:" + (coupon / 60 < 10 ? "0" : "") + std::to_string(coupon / 60) + ":" +
                  (coupon % 60 < 10 ? "0" : "") + std::to_string(coupon % 60) + "\n";
      scenario +=
          "item | 10 | Conserto | 1 | UN | 20,00 | 01S0500\n"
          "item | 20 | Caneta | 2 | UN | 1,50 | 01T1800\nend\n";
    }
    scenario += "z | 2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                " | 2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                " 23:00:00\n";
  }
  const test::DumpPaths large = test::WriteDumps(dir_, scenario, "LARGE");
  const std::string out = dir_.Path("TDM.TXT");
  ASSERT_EQ(Cotepe(large.mf, large.mfd, out, Date(2026, 11, 1), Date(2026, 11, 30)), 0);
  const std::string written = test::ReadFile(out);
  EXPECT_GT(written.size(), 3u << 20);
  const Dump mf = ReadDumpFile(large.mf), mfd = ReadDumpFile(large.mfd);
  EXPECT_TRUE(written == BuildCotepeText(*mf.mf, *mfd.mfd, {20261101, 20261130}));
}

// A stop asked for: the dump read and the COTEPE file give kInterrupted at their next look, and
// the output stays as it was. The exported operations forget a request made before they start.
TEST_F(LibraryOperationsTest, StopRequestEndsTheOperationsAndLeavesTheOutputAlone) {
  const std::string out = dir_.Path("TDM.TXT");
  std::ofstream(out, std::ios::binary) << "earlier file";
  const std::size_t files = FilesIn(dir_.path());
  const std::vector<TrustedKey> trusted{TrustedKey{DemonstrationPublicKey(), {}}};
  const auto interrupted = [](auto operation) {
    try {
      operation();
    } catch (const DeviceFailure& failure) {
      return failure.result() == DeviceResult::kInterrupted;
    }
    return false;
  };

  RequestCancellation();
  EXPECT_TRUE(interrupted([&] { ReadDumpFile(small_.mfd, trusted); }));
  EXPECT_TRUE(interrupted([&] {
    WriteCotepeFile(small_.mf.c_str(), small_.mfd.c_str(), out.c_str(), Date(2026, 11, 1).c_str(),
                    Date(2026, 11, 30).c_str(), trusted);
  }));
  ClearCancellation();
  EXPECT_EQ(test::ReadFile(out), "earlier file");
  EXPECT_EQ(FilesIn(dir_.path()), files);

  vizod::DeviceInfo info;
  ASSERT_EQ(Extract(small_.mf, info), 2);  // loads the library
  EXPECT_TRUE(library_->CancelOperation());
  EXPECT_EQ(Cotepe(small_.mf, small_.mfd, out, Date(2026, 11, 1), Date(2026, 11, 30)), 0);
}

TEST_F(LibraryOperationsTest, CotepeExportFailuresGiveTheirCodes) {
  const auto other = test::WriteDumps(dir_, test::kMinimalScenario, "OTHER");
  const std::string out = dir_.Path("TDM.TXT");
  const std::string nov1 = Date(2026, 11, 1), nov30 = Date(2026, 11, 30);
  struct Case {
    const char* name;
    std::string mf, mfd, out, start, end;
    int16_t code;
  };
  const std::vector<Case> cases = {
      {"date text that is no date", small_.mf, small_.mfd, out, "31/31/2026", nov30, 2},
      {"empty end date", small_.mf, small_.mfd, out, nov1, "", 2},
      {"two-digit year", small_.mf, small_.mfd, out, "11/01/26", nov30, 2},
      {"start after end", small_.mf, small_.mfd, out, nov30, nov1, 3},
      {"MFD dump in the MF's place", small_.mfd, small_.mfd, out, nov1, nov30, 11},
      {"MF dump in the MFD's place", small_.mf, small_.mf, out, nov1, nov30, 11},
      {"dumps of two printers", small_.mf, other.mfd, out, nov1, nov30, 29},
      {"no document in the period", small_.mf, small_.mfd, out, Date(2026, 11, 5),
       Date(2026, 11, 30), 25},
      {"output folder missing", small_.mf, small_.mfd, dir_.Path("none/TDM.TXT"), nov1, nov30, 10},
      {"output is a folder", small_.mf, small_.mfd, dir_.path().string(), nov1, nov30, 10},
  };
  const std::size_t before = FilesIn(dir_.path());
  for (const auto& c : cases) {
    EXPECT_EQ(Cotepe(c.mf, c.mfd, c.out, c.start, c.end), c.code) << c.name;
    EXPECT_EQ(FilesIn(dir_.path()), before) << c.name;
  }
}

TEST_F(LibraryOperationsTest, OutputThatCannotBeReplacedIsLeftAlone) {
  // A name so long that no temporary file can be made beside it, whoever runs the test: the old
  // file stays as it was and nothing else is left.
#if defined(_WIN32)
  // Such a path is past MAX_PATH, where Windows' own file calls already disagree among themselves.
  GTEST_SKIP() << "depends on the POSIX limit of a file name's length";
#endif
  const auto folder = dir_.path() / "long";
  std::filesystem::create_directory(folder);
  // 254 bytes, within the limit of 255, while the temporary name beside it is over it whatever
  // the process id's length.
  const std::string out = (folder / (std::string(250, 'T') + ".TXT")).string();
  std::ofstream(out, std::ios::binary) << "old";
  EXPECT_EQ(Cotepe(small_.mf, small_.mfd, out, Date(2026, 11, 1), Date(2026, 11, 30)), 10);
  EXPECT_EQ(test::ReadFile(out), "old");
  EXPECT_EQ(FilesIn(folder), 1u);
}

// The system's reason for a failed write, asked right after the failure on the thread that
// called: the next operation answers for itself alone, and another thread never sees it.
TEST_F(LibraryOperationsTest, FailedWriteTellsTheSystemsReason) {
  const std::string nov1 = Date(2026, 11, 1), nov30 = Date(2026, 11, 30);
  const std::string missingFolder = dir_.Path("none/TDM.TXT");
  struct Case {
    const char* name;
    std::string out, start;
    int16_t code;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"output folder missing", missingFolder, nov1, 10, "arquivo ou pasta inexistente"},
      {"written", dir_.Path("TDM.TXT"), nov1, 0, std::nullopt},
      {"output folder missing again", missingFolder, nov1, 10, "arquivo ou pasta inexistente"},
      {"a failure that is no write", missingFolder, Date(2026, 12, 1), 3, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cotepe(small_.mf, small_.mfd, c.out, c.start, nov30), c.code) << c.name;
    EXPECT_EQ(library_->LastFailureReason(), c.reason) << c.name;
  }

  ASSERT_EQ(Cotepe(small_.mf, small_.mfd, missingFolder, nov1, nov30), 10);
  std::optional<std::string> elsewhere = "not asked";
  std::thread([&] { elsewhere = library_->LastFailureReason(); }).join();
  EXPECT_EQ(elsewhere, std::nullopt);
  EXPECT_EQ(library_->LastFailureReason(), "arquivo ou pasta inexistente");
}

#if !defined(_WIN32)
// A disk that takes no more bytes, as a process whose file size limit is a few bytes sees it (in
// a child of its own): the write fails with its reason and leaves nothing behind.
TEST_F(LibraryOperationsTest, WriteCutShortByTheSystemTellsWhy) {
  const std::size_t before = FilesIn(dir_.path());
  int answerPipe[2];
  ASSERT_EQ(pipe(answerPipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int16_t code =
        Cotepe(small_.mf, small_.mfd, dir_.Path("TDM.TXT"), Date(2026, 11, 1), Date(2026, 11, 30));
    const std::string answer =
        std::to_string(code) + "|" + library_->LastFailureReason().value_or("none");
    const ssize_t written = write(answerPipe[1], answer.data(), answer.size());
    _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  close(answerPipe[1]);
  std::string answer;
  char chunk[256];
  for (ssize_t n; (n = read(answerPipe[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, n);
  close(answerPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(answer, "10|arquivo grande demais");
  EXPECT_EQ(FilesIn(dir_.path()), before);
}
#endif

// Once there is a settings file beside the library, that copy trusts the keys it names alone:
// the demonstration key, whose private half anyone holding the sources has, is no longer
// trusted. Named files that are not usable keys (a folder, an endless device, a large file) are
// passed over without reading them whole.
TEST_F(LibraryOperationsTest, SettingsBesideTheLibraryNameTheTrustedKeys) {
  const test::KeyPair pair = test::GenerateKeyPair();
  const auto paths = test::WriteDumps(dir_, test::kMinimalScenario, "OWNKEY", pair.privatePem);
  const auto copyFolder = dir_.path() / "lib";
  std::filesystem::create_directory(copyFolder);
  const auto copyPath = copyFolder / vizod::DeviceLibraryFileName();
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, copyPath);
  test::WriteFile((copyFolder / "printer.pem").string(), pair.publicPem);
  test::WriteFile((copyFolder / "large.pem").string(),
                  pair.publicPem + std::string(8 * 1024, '\n'));
  PublicKey neutral{};
  neutral[0] = 1;
  test::WriteFile((copyFolder / "neutral.pem").string(), PublicKeyPem(neutral));
  test::WriteFile((copyFolder / "private.pem").string(), pair.privatePem);
  std::string manyKeys = "[Assinatura]\r\n";
  for (std::size_t k = 0; k <= kMaxTrustedKeys; ++k)
    manyKeys.append("ChavePublica").append(std::to_string(k)).append("=printer.pem\r\n");
  auto copy = vizod::OpenDeviceLibraryAt(copyPath.string());

  struct Row {
    std::string settings;
    int16_t ownKeyDump, demonstrationDump;
  };
  const std::vector<Row> rows = {
      {"", 26, 26},
      {"[Serial]\r\nPorts=COM3\r\n[Assinatura]\r\n", 26, 26},
      {"[Assinatura]\r\nChavePublica1=printer.pem\r\n", 2, 28},
      {"[Assinatura]\r\nChavePublica1=.\r\nChavePublica2=/dev/zero\r\n"
       "ChavePublica3=large.pem\r\nChavePublica4=printer.pem\r\n",
       2, 28},
      {"[Assinatura]\r\nChavePublica1=.\r\nChavePublica2=/dev/zero\r\n"
       "ChavePublica3=large.pem\r\nChavePublica4=absent.pem\r\n",
       26, 26},
      // the neutral element and a private key: no public keys to trust
      {"[Assinatura]\r\nChavePublica1=neutral.pem\r\nChavePublica2=private.pem\r\n", 26, 26},
      {"[Assinatura]\r\nChavePublica1=printer.pem\r\nImpressoras1=KV9, KV0100000000000001\r\n", 2,
       28},
      {"[Assinatura]\r\nChavePublica1=printer.pem\r\nImpressoras1=KV0100000000000009\r\n", 28, 28},
      {"[Assinatura]\r\nChavePublica1=printer.pem\r\n" + std::string(64 * 1024, ';'), 26, 26},
      {manyKeys, 26, 26},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    test::WriteFile((copyFolder / "KVMFD.INI").string(), row.settings);
    vizod::DeviceInfo info;
    EXPECT_EQ(copy->ExtrairInformacoesECF(paths.mf.c_str(), info.data(), 1933, 0), row.ownKeyDump);
    EXPECT_EQ(copy->ExtrairInformacoesECF(small_.mf.c_str(), info.data(), 1933, 0),
              row.demonstrationDump);
  }
}

std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

// Settings that cannot be read are never taken for no settings: whatever stands at the name, the
// demonstration-signed dump is refused, with the file named in the reason. Encodings that Notepad
// saves are read as the profile functions read them. Only with no file at all is the
// demonstration key trusted, and the library says so.
TEST_F(LibraryOperationsTest, ASettingsFileThatCannotBeReadTrustsNoKey) {
  const test::KeyPair pair = test::GenerateKeyPair();
  const auto own = test::WriteDumps(dir_, test::kMinimalScenario, "OWNKEY", pair.privatePem);
  const auto lib = dir_.path() / "lib";
  std::filesystem::create_directory(lib);
  const auto copyPath = lib / vizod::DeviceLibraryFileName();
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, copyPath);
  test::WriteFile((lib / "printer.pem").string(), pair.publicPem);
  auto copy = vizod::OpenDeviceLibraryAt(copyPath.string());
  const auto ini = lib / "KVMFD.INI";
  const std::string naming = "[Assinatura]\r\nChavePublica1=printer.pem\r\n";
  const auto put = [&](const std::string& bytes) {
    return [&, bytes] { test::WriteFile(ini.string(), bytes); };
  };

  struct Row {
    const char* what;
    std::function<void()> make;
    int16_t ownKeyDump, demonstrationDump;
  };
  std::vector<Row> rows = {
      {"UTF-8 with its mark", put("\xEF\xBB\xBF" + naming), 2, 28},
      {"UTF-16, little endian", put(Utf16(naming, false)), 2, 28},
      {"UTF-16, big endian", put(Utf16(naming, true)), 2, 28},
      {"UTF-16 without its mark", put(Utf16(naming, false).substr(2)), 26, 26},
      {"UTF-16 cut in a character", put(Utf16(naming, false) + "x"), 26, 26},
      {"a folder", [&] { std::filesystem::create_directory(ini); }, 26, 26},
  };
#if !defined(_WIN32)
  rows.push_back(
      {"a link to nothing", [&] { std::filesystem::create_symlink(lib / "absent", ini); }, 26, 26});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(ini);
    row.make();
    vizod::DeviceInfo info;
    EXPECT_EQ(copy->ExtrairInformacoesECF(own.mf.c_str(), info.data(), 1933, 0), row.ownKeyDump);
    EXPECT_EQ(copy->ExtrairInformacoesECF(small_.mf.c_str(), info.data(), 1933, 0),
              row.demonstrationDump);
    EXPECT_FALSE(copy->TrustsDemonstrationKey());
    if (row.demonstrationDump == 26) {
      const auto reason = copy->LastFailureReason();
      ASSERT_TRUE(reason);
      EXPECT_NE(reason->find("KVMFD.INI"), std::string::npos) << *reason;
    }
  }
  std::filesystem::remove_all(ini);
  vizod::DeviceInfo info;
  EXPECT_EQ(copy->ExtrairInformacoesECF(own.mf.c_str(), info.data(), 1933, 0), 28);
  EXPECT_EQ(copy->ExtrairInformacoesECF(small_.mf.c_str(), info.data(), 1933, 0), 2);
  EXPECT_TRUE(copy->TrustsDemonstrationKey());
}

// The MF and the MFD of one run come from one printer, so from one key; and with no usable key
// the operation tells why.
TEST_F(LibraryOperationsTest, BothDumpsMustBeSignedByOneKeyAndAnUnusableKeyIsNamed) {
  const test::KeyPair pair = test::GenerateKeyPair();
  const auto own = test::WriteDumps(dir_, test::kMinimalScenario, "OWNKEY", pair.privatePem);
  const auto demo = test::WriteDumps(dir_, test::kMinimalScenario, "DEMO");
  const auto copyFolder = dir_.path() / "lib";
  std::filesystem::create_directory(copyFolder);
  const auto copyPath = copyFolder / vizod::DeviceLibraryFileName();
  std::filesystem::copy_file(KVMFD_LIBRARY_PATH, copyPath);
  test::WriteFile((copyFolder / "printer.pem").string(), pair.publicPem);
  test::WriteFile((copyFolder / "demo.pem").string(), PublicKeyPem(DemonstrationPublicKey()));
  test::WriteFile((copyFolder / "KVMFD.INI").string(),
                  "[Assinatura]\r\nChavePublica1=printer.pem\r\nChavePublica2=demo.pem\r\n");
  auto copy = vizod::OpenDeviceLibraryAt(copyPath.string());
  const auto cotepe = [&](const std::string& mf, const std::string& mfd) {
    const std::string out = dir_.Path("TDM.TXT");
    return copy->ArquivoEletronicoCOTEPE(mf.c_str(), mfd.c_str(), out.c_str(),
                                         Date(2026, 11, 1).c_str(), Date(2026, 11, 30).c_str(), 0);
  };
  EXPECT_EQ(cotepe(own.mf, own.mfd), 0);
  EXPECT_EQ(cotepe(demo.mf, demo.mfd), 0);
  EXPECT_EQ(cotepe(demo.mf, own.mfd), 28);
  EXPECT_EQ(cotepe(own.mf, demo.mfd), 28);

  test::WriteFile((copyFolder / "KVMFD.INI").string(),
                  "[Assinatura]\r\nChavePublica1=absent.pem\r\n");
  EXPECT_EQ(cotepe(own.mf, own.mfd), 26);
  const auto reason = copy->LastFailureReason();
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("nenhuma chave pública utilizável em "), std::string::npos) << *reason;
  EXPECT_NE(reason->find("KVMFD.INI"), std::string::npos) << *reason;
}

}  // namespace
}  // namespace kvmfd
