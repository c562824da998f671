// The kvmfd-dumps program as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>

#include "test_support.h"

namespace kvmfd {
namespace {

int RunTool(const std::string& arguments) {
  const std::string command = std::string(KVMFD_DUMPS_PATH) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

TEST(DumpBuilderTool, WritesASignedPairOrNothing) {
  test::TempDir dir;
  const std::string scenario = dir.File("shop.scn"), key = dir.File("key.pem");
  const std::string mf = dir.File("SHOP.MF"), mfd = dir.File("SHOP.MFD");
  test::WriteFile(scenario, test::kMinimalScenario);
  test::WriteFile(key, test::DemoPrivateKeyPem());
  const std::string outputs = " --mf " + Quoted(mf) + " --mfd " + Quoted(mfd);

  EXPECT_EQ(RunTool(Quoted(scenario) + " --key " + Quoted(key) + " --mf " + Quoted(mf)), 2);
  EXPECT_EQ(RunTool(Quoted(scenario) + " --key " + Quoted(dir.File("absent.pem")) + outputs), 1);
  test::WriteFile(dir.File("bad.scn"), "printer | serial=KV01\ncoupon | yesterday\n");
  EXPECT_EQ(RunTool(Quoted(dir.File("bad.scn")) + " --key " + Quoted(key) + outputs), 1);
  EXPECT_FALSE(std::filesystem::exists(mf) || std::filesystem::exists(mfd));

  ASSERT_EQ(RunTool(Quoted(scenario) + " --key " + Quoted(key) + outputs), 0);
  EXPECT_EQ(ReadDumpFile(mf).kind, MemoryKind::kMf);
  EXPECT_EQ(ReadDumpFile(mfd).kind, MemoryKind::kMfd);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);
}

}  // namespace
}  // namespace kvmfd
