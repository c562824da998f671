#include "register/rps_register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

constexpr const char* kIm = "04789123";

// An RPS line of the key's series (5) and number (12), situation T.
std::string Line(const std::string& series, const std::string& number, const std::string& rest) {
  return "3RPS-C" + series + number + "20261101T" + rest;
}

NewBatch Emission(std::vector<std::string> lines) {
  NewBatch batch;
  batch.serial = "KV0001";
  batch.periodStart = "20261101";
  batch.periodEnd = "20261130";
  batch.lines = std::move(lines);
  return batch;
}

class RegisterTest : public ::testing::Test {
 protected:
  std::string Folder() const { return scratch_.Path("registro"); }
  std::string FileOf(const std::string& name) const { return scratch_.Path(name); }
  test::TempFolder scratch_;
};

TEST_F(RegisterTest, KeepsPrintersRegimeBatchesAndKeysAcrossOpenings) {
  const std::string a = Line("01001", "261101000001", "1000");
  const std::string b = Line("01001", "261101000002", "2000");
  const std::string bytes = "1001...\r\n" + a + "\r\n" + b + "\r\n9...\r\n";
  {
    RpsRegister reg = RpsRegister::Open(Folder(), kIm);
    EXPECT_EQ(reg.NumberFor("KV0001", 1), 1);
    reg.AssignPrinter("KV0001", 1, 1);
    // A second printer that states the same number gets the next free one; a third, none free
    // below it, the lowest free.
    EXPECT_EQ(reg.NumberFor("KV0002", 1), 2);
    reg.AssignPrinter("KV0002", 2, 1);
    reg.SetRegime(ProviderRegime::kSimples);
    NewBatch batch = Emission({a, b});
    test::WriteFile(FileOf("RPS_1.TXT"), bytes);
    batch.files = {{FileOf("RPS_1.TXT"), bytes}};
    const int id = reg.RecordBatch(batch);
    reg.ConfirmOnDisk(id);
    reg.MarkSent(id, BatchSent::kSent);
  }
  const RpsRegister reg = RpsRegister::Open(Folder(), kIm);
  EXPECT_EQ(reg.GetRegime(), ProviderRegime::kSimples);
  EXPECT_EQ(reg.NumberFor("KV0002", 7), 2);
  EXPECT_EQ(reg.NumberFor("KV0003", 2), 3);
  ASSERT_EQ(reg.Batches().size(), 1u);
  const RegisteredBatch& batch = reg.Batches()[0];
  EXPECT_TRUE(batch.onDisk);
  EXPECT_EQ(batch.sent, BatchSent::kSent);
  EXPECT_EQ(batch.lines, 2);
  EXPECT_EQ(batch.Name(), "RPS_1.TXT");
  const auto found = reg.Find(b.substr(6, 17));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->batch, 1);
  EXPECT_EQ(found->lineHash, RpsRegister::HashOfLine(b));
  EXPECT_EQ(reg.LineOf(b.substr(6, 17)), b);
  EXPECT_FALSE(reg.Find(Line("02001", "261101000002", "").substr(6, 17)));
  EXPECT_EQ(reg.BatchesCovering("KV0001", "20261130", "20261205").size(), 1u);
  EXPECT_TRUE(reg.BatchesCovering("KV0001", "20261201", "20261231").empty());
  EXPECT_TRUE(reg.BatchesCovering("KV0002", "20261101", "20261130").empty());
  EXPECT_EQ(BatchesCovering(Folder(), "KV0001", "20261101", "20261101").size(), 1u);
}

// A key written again in a later batch is that batch's; said to be unsent, the later batch no
// longer counts and the key is the earlier one's again.
TEST_F(RegisterTest, AKeyIsTheLineOfTheLastBatchThatCounts) {
  const std::string first = Line("01001", "261101000001", "1000 first");
  const std::string second = Line("01001", "261101000001", "1000 second");
  RpsRegister reg = RpsRegister::Open(Folder(), kIm);
  for (const std::string* line : {&first, &second}) {
    const std::string name = FileOf(line == &first ? "A.TXT" : "B.TXT");
    test::WriteFile(name, *line);
    NewBatch batch = Emission({*line});
    batch.files = {{name, *line}};
    reg.ConfirmOnDisk(reg.RecordBatch(batch));
  }
  const std::string key = first.substr(6, 17);
  EXPECT_EQ(reg.Find(key)->batch, 2);
  EXPECT_EQ(reg.LineOf(key), second);
  reg.MarkSent(2, BatchSent::kNotSent);
  EXPECT_EQ(reg.Find(key)->batch, 1);
  EXPECT_EQ(reg.LineOf(key), first);
  reg.MarkSent(1, BatchSent::kNotSent);
  EXPECT_FALSE(reg.Find(key));
}

// A crash cuts the register at any byte of what was being added. Reopened, it holds the records
// whole before the cut, a batch whose records were cut is gone, and a batch recorded whole but
// not yet confirmed counts only when its files are on disk whole; its files that are there when
// it does not count are removed.
TEST_F(RegisterTest, ACrashAtAnyByteLeavesTheRegisterAndTheFilesConsistent) {
  const std::string line = Line("01001", "261101000001", "1000");
  const std::string one = "bytes of part one", two = "bytes of part two";
  std::string before, after;
  {
    RpsRegister reg = RpsRegister::Open(Folder(), kIm);
    reg.AssignPrinter("KV0001", 1, 1);
    before = test::ReadFile(reg.Path());
    NewBatch batch = Emission({line, Line("01002", "261101000001", "2000")});
    batch.files = {{FileOf("P1.TXT"), one}, {FileOf("P2.TXT"), two}};
    reg.RecordBatch(batch);
    after = test::ReadFile(reg.Path());
  }
  const std::string path = Folder() + "/IM" + std::string(kIm) + ".registro";
  struct Disk {
    const char* what;
    bool first, second, counts;
  };
  for (const Disk disk : {Disk{"no file put in place", false, false, false},
                          Disk{"one of two", true, false, false}, Disk{"both", true, true, true}}) {
    // Each record's end and the bytes about it, and within each record.
    std::vector<std::size_t> cuts;
    for (std::size_t end = after.find('\n', before.size()); end != std::string::npos;
         end = after.find('\n', end + 1)) {
      for (const std::size_t cut : {end - 9, end - 1, end, end + 1}) cuts.push_back(cut);
    }
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE(std::string(disk.what) + ", cut at " + std::to_string(cut));
      test::WriteFile(path, after.substr(0, cut));
      std::filesystem::remove(FileOf("P1.TXT"));
      std::filesystem::remove(FileOf("P2.TXT"));
      if (disk.first) test::WriteFile(FileOf("P1.TXT"), one);
      if (disk.second) test::WriteFile(FileOf("P2.TXT"), two);
      const bool recorded = cut == after.size();
      {
        const RpsRegister reg = RpsRegister::Open(Folder(), kIm);
        EXPECT_EQ(reg.Printers().size(), 1u);
        const bool counts = recorded && disk.counts;
        EXPECT_EQ(reg.Find(line.substr(6, 17)).has_value(), counts);
        EXPECT_EQ(reg.BatchesCovering("KV0001", "20261101", "20261130").size(), counts ? 1u : 0u);
        if (recorded) {
          EXPECT_EQ(test::FileExists(FileOf("P1.TXT")), disk.counts);
          EXPECT_EQ(test::FileExists(FileOf("P2.TXT")), disk.counts);
        }
      }
      // Settled once, it stays so: the next opening finds the same.
      const RpsRegister again = RpsRegister::Open(Folder(), kIm);
      EXPECT_EQ(again.Find(line.substr(6, 17)).has_value(), recorded && disk.counts);
    }
  }
}

TEST_F(RegisterTest, RefusesADamagedRecordAndASecondHolder) {
  std::string path;
  {
    RpsRegister reg = RpsRegister::Open(Folder(), kIm);
    reg.AssignPrinter("KV0001", 1, 1);
    reg.SetRegime(ProviderRegime::kMei);
    path = reg.Path();
    try {
      RpsRegister::Open(Folder(), kIm);
      ADD_FAILURE() << "opened twice";
    } catch (const UserError& error) {
      EXPECT_NE(std::string(error.what()).find("em uso"), std::string::npos) << error.what();
    }
    // Reading it while it is held is fine.
    EXPECT_EQ(RpsRegister::Read(Folder(), kIm).GetRegime(), ProviderRegime::kMei);
  }
  std::string bytes = test::ReadFile(path);
  const std::size_t printer = bytes.find("\nP\t") + 4;
  bytes[printer] ^= 1;  // a record in the middle: damage, not a cut
  test::WriteFile(path, bytes);
  try {
    RpsRegister::Open(Folder(), kIm);
    ADD_FAILURE() << "damage not seen";
  } catch (const UserError& error) {
    EXPECT_NE(std::string(error.what()).find("danificado na linha 2"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace vizod
