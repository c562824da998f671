#include "base/whole_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <filesystem>
#include <string>

#include "base/errors.h"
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
  try {
    ReadWholeFileOrThrow(folder.Path("absent"));
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(folder.Path("absent")), std::string::npos);
  }
}

#if !defined(_WIN32)
// Only a regular file or a new name is written: a device, a FIFO or a folder is refused before
// anything is created, and stays what it was.
TEST(WholeFileTest, WritesOnlyToRegularFilesOrNewNames) {
  test::TempFolder folder;
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", folder.Path("link-to-device"));
  for (const std::string& path :
       {fifo, folder.Path("link-to-device"), folder.path().string(), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    try {
      WriteWholeFile(path, "x");
      ADD_FAILURE() << "written";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find("não é um arquivo comum"), std::string::npos);
    }
  }
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
  EXPECT_EQ(folder.FileNames(), (std::vector<std::string>{"fifo", "link-to-device"}));
}

// A replaced file keeps its narrow mode; a new one gets the umask's.
TEST(WholeFileTest, ReplacedFileKeepsItsMode) {
  test::TempFolder folder;
  const std::string kept = folder.Path("kept");
  test::WriteFile(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  WriteWholeFile(kept, "new");
  const mode_t previous = ::umask(022);
  WriteWholeFile(folder.Path("fresh"), "new");
  ::umask(previous);
  struct stat info;
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(folder.Path("fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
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
#endif

}  // namespace
}  // namespace vizod
