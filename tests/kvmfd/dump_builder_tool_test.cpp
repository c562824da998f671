// The kvmfd-dumps program as a user runs it.
#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/platform/child_process.h"

namespace kvmfd {
namespace {

// Runs the program named by KVMFD_DUMPS_PATH and returns what RunProgram reports for it. The
// values compared below are the exit codes 0, 1 and 2.
int RunTool(const std::vector<std::string>& arguments) {
  return vizod::test::RunProgram(KVMFD_DUMPS_PATH, arguments);
}

TEST(DumpBuilderTool, WritesASignedPairOrNothing) {
  test::TempDir dir;
  const std::string scenario = dir.File("shop.scn"), key = dir.File("key.pem");
  const std::string mf = dir.File("SHOP.MF"), mfd = dir.File("SHOP.MFD");
  test::WriteFile(scenario, test::kMinimalScenario);
  test::WriteFile(key, test::DemoPrivateKeyPem());

  // A missing --mfd gives 2, while an absent key or a bad scenario gives 1. None of these three
  // runs may leave either output file behind.
  EXPECT_EQ(RunTool({scenario, "--key", key, "--mf", mf}), 2);
  EXPECT_EQ(RunTool({scenario, "--key", dir.File("absent.pem"), "--mf", mf, "--mfd", mfd}), 1);
  test::WriteFile(dir.File("bad.scn"), "printer | serial=KV01\ncoupon | yesterday\n");
  EXPECT_EQ(RunTool({dir.File("bad.scn"), "--key", key, "--mf", mf, "--mfd", mfd}), 1);
  EXPECT_FALSE(std::filesystem::exists(mf) || std::filesystem::exists(mfd));

  ASSERT_EQ(RunTool({scenario, "--key", key, "--mf", mf, "--mfd", mfd}), 0);
  EXPECT_EQ(ReadDumpFile(mf).kind, DumpKind::kMf);
  EXPECT_EQ(ReadDumpFile(mfd).kind, DumpKind::kMfd);
  // Five entries: the scenario, key, bad.scn, MF and MFD. Any other file left in the folder fails
  // this check.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);
}

}  // namespace
}  // namespace kvmfd
