// The default capture folder lies in a temporary folder that other users share: it must be the
// user's alone, and a name another user took first must not lend that user the dumps.
#include "kvmfd/capture_folder.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "kvmfd/device_failure.h"
#include "tests/kvmfd/result_of.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd::link {
namespace {

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(CaptureFolder, DefaultFolderIsTheUsersAlone) {
  test::TempFolder dir;
  const std::string made = dir.Path("kvmfd");
  EXPECT_EQ(PrepareCaptureFolder(made, true), made);
  EXPECT_EQ(StatOf(made).st_mode & 0777, 0700u);

  const std::string open = dir.Path("open");
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  EXPECT_EQ(PrepareCaptureFolder(open, true), open);
  EXPECT_EQ(StatOf(open).st_mode & 0777, 0700u);

  // A link planted in the folder's place leads nowhere: the user's own folder beside it.
  const std::string planted = dir.Path("planted");
  ASSERT_EQ(::symlink(dir.path().c_str(), planted.c_str()), 0);
  const std::string own = planted + "-" + std::to_string(::geteuid());
  EXPECT_EQ(PrepareCaptureFolder(planted, true), own);
  EXPECT_EQ(StatOf(own).st_mode & 0777, 0700u);
}

// Only root can give a folder to another user.
TEST(CaptureFolder, FolderOfAnotherUserIsLeftToThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  test::TempFolder dir;
  const std::string taken = dir.Path("kvmfd");
  const std::string own = taken + "-0";
  for (const std::string& path : {taken, own}) {
    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  // Both names taken: a fresh folder of the user's own.
  const std::string fresh = PrepareCaptureFolder(taken, true);
  EXPECT_EQ(fresh.rfind(own + "-", 0), 0u) << fresh;
  EXPECT_EQ(StatOf(fresh).st_uid, 0u);
  EXPECT_EQ(StatOf(fresh).st_mode & 0777, 0700u);
  EXPECT_EQ(StatOf(taken).st_mode & 0777, 0777u);
}

TEST(CaptureFolder, RefusalNamesTheFolder) {
  test::TempFolder dir;
  test::WriteFile(dir.Path("file"), "");
  try {
    PrepareCaptureFolder(dir.Path("file"), false);
    FAIL() << "a file is no folder";
  } catch (const DeviceFailure& failure) {
    EXPECT_EQ(failure.result(), vizod::DeviceResult::kWriteFailed);
    EXPECT_NE(failure.systemReason().find("a pasta de captura " + dir.Path("file")),
              std::string::npos)
        << failure.systemReason();
  }
}

}  // namespace
}  // namespace kvmfd::link
#endif
