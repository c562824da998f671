#include "base/whole_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

TEST(WholeFileTest, WritesReplaceTheFileAndLeaveNothingBehindOnFailure) {
  test::TempFolder folder;
  const std::string path = folder.Path("a.bin");
  WriteWholeFile(path, std::string("old"));
  WriteWholeFile(path, std::string("new\0bytes", 9));
  EXPECT_EQ(test::ReadFile(path), std::string("new\0bytes", 9));
  EXPECT_THROW(WriteWholeFile(folder.Path("no/such/folder/a.bin"), "x"), FileError);
  {
    WholeFileWriter abandoned(path);
    abandoned.Write("never committed");
  }
  EXPECT_EQ(test::ReadFile(path), std::string("new\0bytes", 9));
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"a.bin"});
}

// A file large enough to be synced in the background while it is written comes out whole, in
// order; abandoned in the middle of such a sync, it leaves nothing behind.
TEST(WholeFileTest, LargeFilesSyncedWhileWrittenComeOutWhole) {
  test::TempFolder folder;
  const std::string path = folder.Path("large.bin");
  std::string expected;
  {
    WholeFileWriter writer(path);
    for (int block = 0; block < 24; ++block) {
      const std::string bytes((std::size_t{1} << 20) - 3 + block % 7,
                              static_cast<char>('A' + block % 26));
      writer.Write(bytes);
      expected += bytes;
    }
    writer.Commit();
  }
  EXPECT_TRUE(test::ReadFile(path) == expected);
  {
    WholeFileWriter abandoned(folder.Path("abandoned.bin"));
    for (int block = 0; block < 12; ++block)
      abandoned.Write(std::string(std::size_t{1} << 20, 'x'));
  }
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"large.bin"});
}

TEST(WholeFileTest, ReadsTellWhyTheyFailed) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("four"), "1234");
  const WholeFileRead read = ReadWholeFile(folder.Path("four"));
  EXPECT_EQ(read.status, ReadStatus::kRead);
  EXPECT_EQ(read.bytes, "1234");
  EXPECT_EQ(ReadWholeFile(folder.Path("four"), 4).status, ReadStatus::kRead);
  const WholeFileRead tooLarge = ReadWholeFile(folder.Path("four"), 3);
  EXPECT_EQ(tooLarge.status, ReadStatus::kTooLarge);
  EXPECT_TRUE(tooLarge.bytes.empty());
  EXPECT_EQ(ReadWholeFile(folder.Path("absent")).status, ReadStatus::kAbsent);
  EXPECT_EQ(ReadWholeFile(folder.path().string()).status, ReadStatus::kAbsent);
  EXPECT_EQ(ReadWholeFile("").status, ReadStatus::kAbsent);
  EXPECT_TRUE(test::ThrowsWith<FileError>([&] { ReadWholeFileOrThrow(folder.Path("absent")); },
                                          folder.Path("absent")));
}

#if !defined(_WIN32)
// Only a regular file or a new name is written: a device, a FIFO, a folder or a symbolic link
// (to a device or to a file) is refused before anything is created, and stays what it was.
TEST(WholeFileTest, WritesOnlyToRegularFilesOrNewNames) {
  test::TempFolder folder;
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::WriteFile(folder.Path("target"), "old");
  std::filesystem::create_symlink("/dev/null", folder.Path("link-to-device"));
  std::filesystem::create_symlink(folder.Path("target"), folder.Path("link-to-file"));
  std::filesystem::create_symlink(folder.Path("absent"), folder.Path("dangling-link"));
  const struct {
    std::string path;
    const char* reason;
  } refused[] = {
      {fifo, "não é um arquivo comum"},
      {folder.path().string(), "não é um arquivo comum"},
      {"/dev/null", "não é um arquivo comum"},
      {folder.Path("link-to-device"), "é um link simbólico"},
      {folder.Path("link-to-file"), "é um link simbólico"},
      {folder.Path("dangling-link"), "é um link simbólico"},
  };
  for (const auto& [path, reason] : refused) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(test::ThrowsWith<FileError>([&] { WriteWholeFile(path, "x"); }, reason));
  }
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link-to-file")));
  EXPECT_EQ(test::ReadFile(folder.Path("target")), "old");
  EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"dangling-link", "fifo", "link-to-device",
                                                          "link-to-file", "target"}));
}

// A file whose name is known only once it is written takes it before its commit, checked as a
// first name is.
TEST(WholeFileTest, ARetargetedFileIsCommittedUnderItsNewName) {
  test::TempFolder folder;
  std::filesystem::create_symlink(folder.Path("elsewhere"), folder.Path("link"));
  WholeFileWriter writer(folder.Path("first"));
  writer.Write("bytes");
  try {
    writer.Retarget(folder.Path("link"));
    ADD_FAILURE() << "retargeted to a link";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("é um link simbólico"), std::string::npos);
  }
  writer.Retarget(folder.Path("second"));
  writer.Commit();
  EXPECT_EQ(test::ReadFile(folder.Path("second")), "bytes");
  EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"link", "second"}));
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// A replaced file of the user's own keeps its permission bits, never setuid, setgid or sticky; a
// new one gets the umask's.
TEST(WholeFileTest, ReplacedFileKeepsOnlyItsPermissionBits) {
  test::TempFolder folder;
  const std::string narrow = folder.Path("narrow"), special = folder.Path("special");
  test::WriteFile(narrow, "old");
  test::WriteFile(special, "old");
  ASSERT_EQ(::chmod(narrow.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(special.c_str(), 07755), 0);
  const mode_t previous = ::umask(022);
  WriteWholeFile(narrow, "new");
  WriteWholeFile(special, "new");
  WriteWholeFile(folder.Path("fresh"), "new");
  ::umask(previous);
  EXPECT_EQ(ModeOf(narrow), 0600u);
  EXPECT_EQ(ModeOf(special), 0755u);
  EXPECT_EQ(ModeOf(folder.Path("fresh")), 0644u);
}

// In a folder that everyone may write to, another user plants a file under the output's name
// with a mode that lets everyone write it and runs it as its owner: the file written in its place
// is the user's own, with the umask's mode.
TEST(WholeFileTest, FilePlantedByAnotherUserIsReplacedWithTheUsersOwnModeAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a file owned by another user";
  test::TempFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
  const std::string planted = folder.Path("RPS_KV0820190004711.TXT");
  test::WriteFile(planted, "planted");
  const uid_t nobody = 65534;
  ASSERT_EQ(::chown(planted.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(planted.c_str(), 06666), 0);
  const mode_t previous = ::umask(077);
  WriteWholeFile(planted, "tax file");
  ::umask(previous);
  struct stat info;
  ASSERT_EQ(::stat(planted.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(test::ReadFile(planted), "tax file");
}

// A FIFO without a writer would block at open and a device would never end: both are refused
// at once.
TEST(WholeFileTest, ReadsOnlyRegularFilesAndNeverBlock) {
  test::TempFolder folder;
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const WholeFileRead read = ReadWholeFile(path);
    EXPECT_EQ(read.status, ReadStatus::kAbsent);
    EXPECT_EQ(read.reason, "não é um arquivo comum");
    std::string reason;
    EXPECT_EQ(OpenRegularFileForReading(path, reason), nullptr);
  }
}

// Interrupted in the middle of a write, the process ends as the signal ends it and leaves no
// temporary file behind.
TEST(WholeFileTest, InterruptRemovesTheTemporaryFile) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    test::TempFolder folder;
    const std::string path = folder.Path("out.txt");
    EXPECT_EXIT(
        {
          RemoveTemporaryFileOnInterrupt();
          WholeFileWriter out(path);
          out.Write(std::string(3u << 20, 'x'));
          std::raise(signalNumber);
        },
        ::testing::KilledBySignal(signalNumber), "");
    EXPECT_TRUE(folder.FileNames().empty());
  }
}

// Sets TMPDIR while it lives.
class TemporaryFolderSetTo {
 public:
  explicit TemporaryFolderSetTo(const std::string& folder) {
    if (const char* was = std::getenv("TMPDIR")) previous_ = was;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetTo() {
    if (previous_)
      ::setenv("TMPDIR", previous_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> previous_;
};

// The private folder is new, only the user may enter it, and it is gone with all it holds when
// it ends.
TEST(WholeFileTest, PrivateTemporaryFolderIsTheUsersAloneAndGoesWhenItEnds) {
  test::TempFolder parent;
  const TemporaryFolderSetTo setTo(parent.path().string());
  std::string path;
  {
    const mode_t previous = ::umask(0);
    const PrivateTemporaryFolder folder;
    const PrivateTemporaryFolder another;
    ::umask(previous);
    path = folder.path();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), parent.path());
    EXPECT_NE(path, another.path());
    EXPECT_EQ(ModeOf(path), 0700u);
    WriteWholeFile(path + "/TDM.TXT", "cotepe");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(parent.FileNames().empty());
}

// Interrupted, hung up or ended while a private folder holds files, one of them a whole file in
// the making, the process leaves nothing of them behind: not the files written by another copy
// of the writer either, as a device library linked on its own has.
TEST(WholeFileTest, SignalsRemoveThePrivateTemporaryFolder) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    test::TempFolder parent;
    const TemporaryFolderSetTo setTo(parent.path().string());
    EXPECT_EXIT(
        {
          RemoveTemporaryFileOnInterrupt();
          const PrivateTemporaryFolder folder;
          for (int i = 0; i < 20; ++i)
            test::WriteFile(folder.path() + "/.TDM" + std::to_string(i) + ".TXT.1-0.tmp", "x");
          WriteWholeFile(folder.path() + "/TDM.TXT", "cotepe");
          WholeFileWriter out(folder.path() + "/RPS.TXT");
          out.Write(std::string(3u << 20, 'x'));
          std::raise(signalNumber);
        },
        ::testing::KilledBySignal(signalNumber), "");
    EXPECT_TRUE(parent.FileNames().empty());
  }
}
#endif

// A run ended from outside leaves its private folder; the next start removes it, and only it: a
// folder of this process, one of a process still running (this one) or one of another name
// stays.
TEST(WholeFileTest, FoldersOfEndedRunsAreRemovedAtTheNextStart) {
#if defined(_WIN32)
  const std::string own = std::to_string(::_getpid());
  const std::string ended = "vizod-u-4000000000-1-0";
  const std::string running = "vizod-u-" + own + "-1-0";
  const std::string bad = "vizod-u-12x-1-0";
#else
  const std::string own = std::to_string(::getpid());
  const std::string ended = "vizod-u.99999999.AbC123";
  const std::string running = "vizod-u." + own + ".AbC123";
  const std::string bad = "vizod-u.12x.AbC123";
#endif
  test::TempFolder parent;
  for (const std::string& name : {ended, running, bad, std::string("vizod-u-notes")}) {
    std::filesystem::create_directory(parent.path() / name);
    test::WriteFile((parent.path() / name / "TDM.TXT").string(), "cotepe");
  }
  RemoveTemporaryFoldersOfEndedProcesses(parent.path().string());
  std::vector<std::string> expected = {running, bad, "vizod-u-notes"};
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = parent.FileNames();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace vizod
