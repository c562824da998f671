// The kvmfd-dumps program as a user runs it.
#include <gtest/gtest.h>

#include "tests/kvmfd/test_support.h"
#include "tests/support/programs.h"

namespace kvmfd {
namespace {

int RunTool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), KVMFD_DUMPS_PATH);
  return vizod::test::RunProgram(arguments).status;
}

TEST(DumpBuilderTool, WritesASignedPairOrNothing) {
  test::TempFolder dir;
  const std::string scenario = dir.Path("shop.scn"), key = dir.Path("key.pem");
  const std::string mf = dir.Path("SHOP.MF"), mfd = dir.Path("SHOP.MFD");
  test::WriteFile(scenario, test::kMinimalScenario);
  test::WriteFile(key, test::DemoPrivateKeyPem());

  EXPECT_EQ(RunTool({scenario, "--key", key, "--mf", mf}), 2);
  EXPECT_EQ(RunTool({scenario, "--key", dir.Path("absent.pem"), "--mf", mf, "--mfd", mfd}), 1);
  test::WriteFile(dir.Path("bad.scn"), "printer | serial=KV01\ncoupon | yesterday\n");
  EXPECT_EQ(RunTool({dir.Path("bad.scn"), "--key", key, "--mf", mf, "--mfd", mfd}), 1);
  EXPECT_FALSE(std::filesystem::exists(mf) || std::filesystem::exists(mfd));

  ASSERT_EQ(RunTool({scenario, "--key", key, "--mf", mf, "--mfd", mfd}), 0);
  EXPECT_EQ(ReadDumpFile(mf).kind, MemoryKind::kMf);
  EXPECT_EQ(ReadDumpFile(mfd).kind, MemoryKind::kMfd);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);
}

}  // namespace
}  // namespace kvmfd
