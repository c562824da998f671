#include "base/whole_file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vizod
