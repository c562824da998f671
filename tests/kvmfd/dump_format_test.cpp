#include "kvmfd/dump_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "kvmfd/scenario.h"
#include "tests/kvmfd/result_of.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

using test::kMinimalScenario;

std::vector<uint8_t> Signed(const std::vector<uint8_t>& unsignedDump,
                            const std::string& pem = test::DemoPrivateKeyPem()) {
  return SignDumpWithPemText(unsignedDump, pem);
}

TEST(DumpFormat, SignedDumpsReadBackToTheSameContents) {
  const Scenario s = ParseScenario(test::ReadFile(test::DataFile("small.scn")));

  const Dump mf = ReadDump(Signed(EncodeDump(s.mf)));
  EXPECT_EQ(mf.kind, MemoryKind::kMf);
  ASSERT_TRUE(mf.mf);
  EXPECT_FALSE(mf.mfd);
  EXPECT_EQ(EncodeDump(*mf.mf), EncodeDump(s.mf));

  const Dump mfd = ReadDump(Signed(EncodeDump(s.mfd)));
  EXPECT_EQ(mfd.kind, MemoryKind::kMfd);
  ASSERT_TRUE(mfd.mfd);
  EXPECT_EQ(EncodeDump(*mfd.mfd), EncodeDump(s.mfd));
  EXPECT_EQ(mfd.mfd->documents.size(), s.mfd.documents.size());
}

// Each damage of a good signed MFD dump and the answer it must get.
TEST(DumpFormat, DamagedDumpsAreRefusedWithTheirCode) {
  const Scenario s = ParseScenario(kMinimalScenario);
  const std::vector<uint8_t> body = EncodeDump(s.mfd);
  const std::vector<uint8_t> good = Signed(body);
  const test::KeyPair stranger = test::GenerateKeyPair();

  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    DeviceResult expected;
  };
  const std::vector<Case> cases = {
      {"empty file", [] { return std::vector<uint8_t>{}; }, DeviceResult::kInvalidSource},
      {"header cut short", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 11); },
       DeviceResult::kInvalidSource},
      {"body cut short",
       [&] { return std::vector<uint8_t>(body.begin(), body.begin() + body.size() / 2); },
       DeviceResult::kInvalidSource},
      {"signature cut short", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 1); },
       DeviceResult::kInvalidSource},
      {"bytes after the signature",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       },
       DeviceResult::kInvalidSource},
      {"foreign file",
       [] {
         const std::string text = "MZ this is not a printer dump at all, just some text";
         return std::vector<uint8_t>(text.begin(), text.end());
       },
       DeviceResult::kInvalidSource},
      {"unknown format version",
       [&] {
         auto b = body;
         b[4] = 2;
         return Signed(b);
       },
       DeviceResult::kInvalidSource},
      {"kind byte contradicting the magic",
       [&] {
         auto b = body;
         b[6] = static_cast<uint8_t>(MemoryKind::kMf);
         return Signed(b);
       },
       DeviceResult::kInvalidSource},
      {"signed but malformed records",
       [&] {
         auto b = body;
         b[16] = 0x7F;  // the first record's length now runs past the body
         return Signed(b);
       },
       DeviceResult::kInvalidSource},
      {"unsigned", [&] { return body; }, DeviceResult::kUnsigned},
      {"unsigned and malformed",
       [&] {
         auto b = body;
         b[16] = 0x7F;
         return b;
       },
       DeviceResult::kInvalidSource},
      {"content altered after signing",
       [&] {
         auto b = good;
         b[body.size() - 1] ^= 0x01;
         return b;
       },
       DeviceResult::kBadSignature},
      {"signature altered",
       [&] {
         auto b = good;
         b.back() ^= 0x80;
         return b;
       },
       DeviceResult::kBadSignature},
      {"signed by an untrusted key", [&] { return Signed(body, stranger.privatePem); },
       DeviceResult::kBadSignature},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::ResultOf([&] { ReadDump(c.make()); }), c.expected) << c.name;
  }
}

TEST(DumpFormat, AnotherTrustedKeyIsAccepted) {
  const test::KeyPair pair = test::GenerateKeyPair();
  const auto key = PublicKeyFromPem(pair.publicPem);
  ASSERT_TRUE(key);
  EXPECT_EQ(PublicKeyFromPem(pair.privatePem), key);
  const auto bytes = Signed(EncodeDump(ParseScenario(kMinimalScenario).mf), pair.privatePem);
  const std::vector<TrustedKey> trusted = {{DemonstrationPublicKey(), {}}, {*key, {}}};
  EXPECT_EQ(test::ResultOf([&] { ReadDump(bytes, trusted); }), DeviceResult::kOk);
  EXPECT_EQ(ReadDump(bytes, trusted).signer, *key);
  EXPECT_EQ(test::ResultOf([&] { ReadDump(bytes); }), DeviceResult::kBadSignature);
}

// A key that names the printers it signs for signs for no other printer.
TEST(DumpFormat, KeyBoundToPrintersSignsForThemAlone) {
  const auto bytes = Signed(EncodeDump(ParseScenario(kMinimalScenario).mf));
  const auto result = [&](std::vector<std::string> serials) {
    const std::vector<TrustedKey> trusted = {{DemonstrationPublicKey(), std::move(serials)}};
    return test::ResultOf([&] { ReadDump(bytes, trusted); });
  };
  EXPECT_EQ(result({}), DeviceResult::kOk);
  EXPECT_EQ(result({"KV0200000000000002", "KV0100000000000001"}), DeviceResult::kOk);
  EXPECT_EQ(result({"KV0200000000000002"}), DeviceResult::kBadSignature);
}

// With the neutral element trusted, R = the neutral element and S = 0 would verify any dump.
TEST(DumpFormat, NeutralKeyVerifiesNothing) {
  auto bytes = EncodeDump(ParseScenario(kMinimalScenario).mf);
  const uint8_t block[] = {1, 0, 64, 0, 1};  // Ed25519, 64 bytes, R's first byte
  bytes.insert(bytes.end(), std::begin(block), std::end(block));
  bytes.resize(bytes.size() + 63, 0);
  PublicKey neutral{};
  neutral[0] = 1;
  const std::vector<TrustedKey> trusted = {{neutral, {}}};
  EXPECT_EQ(test::ResultOf([&] { ReadDump(bytes, trusted); }), DeviceResult::kBadSignature);
}

TEST(DumpFormat, DemonstrationKeyFilesMatchTheBuiltInKey) {
  const auto fromPublic =
      PublicKeyFromPem(test::ReadFile(std::string(VIZOD_SAMPLES) + "/printer/demo-public.pem"));
  const auto fromPrivate = PublicKeyFromPem(test::DemoPrivateKeyPem());
  EXPECT_EQ(fromPublic, DemonstrationPublicKey());
  EXPECT_EQ(fromPrivate, DemonstrationPublicKey());
}

// Values that the electronic file's fields could not hold whole mark a damaged dump.
TEST(DumpFormat, OutOfRangeFieldsAreInvalid) {
  const Scenario s = ParseScenario(kMinimalScenario);
  const std::vector<std::function<void(Coupon&)>> damages = {
      [](Coupon& c) { c.coo = 1000000; },
      [](Coupon& c) { c.date = 20261131; },
      [](Coupon& c) { c.time = 246000; },
      [](Coupon& c) { c.discountType = 'X'; },
      [](Coupon& c) { c.discountType = 'P', c.discount = 10001; },
      [](Coupon& c) { c.buyerNumber = "529.982.247-25"; },
      [](Coupon& c) { c.items[0].unitPrice = 100000000; },
      [](Coupon& c) { c.items[0].cancel = 'X'; },
      [](Coupon& c) { c.user = 0; },
  };
  for (std::size_t k = 0; k < damages.size(); ++k) {
    MfdDump mfd = s.mfd;
    damages[k](std::get<Coupon>(mfd.documents[0]));
    EXPECT_EQ(test::ResultOf([&] { ReadDump(Signed(EncodeDump(mfd))); }),
              DeviceResult::kInvalidSource)
        << "damage " << k;
  }
}

TEST(DumpFormat, FilesThatCannotBeOpenedAreMissing) {
  test::TempFolder dir;
  EXPECT_EQ(test::ResultOf([&] { ReadDumpFile(dir.Path("absent.MF")); }),
            DeviceResult::kSourceNotFound);
  EXPECT_EQ(test::ResultOf([&] { ReadDumpFile(dir.path().string()); }),
            DeviceResult::kSourceNotFound);
  EXPECT_EQ(test::ResultOf([&] { ReadDumpFile(""); }), DeviceResult::kSourceNotFound);
}

TEST(DumpFormat, SigningNeedsAnEd25519PrivateKey) {
  const auto body = EncodeDump(ParseScenario(kMinimalScenario).mf);
  test::TempFolder dir;
  EXPECT_THROW(SignDump(body, dir.Path("absent.pem")), vizod::FileError);
  EXPECT_THROW(SignDumpWithPemText(body, "not a key"), vizod::UserError);
  EXPECT_THROW(SignDumpWithPemText(
                   body, test::ReadFile(std::string(VIZOD_SAMPLES) + "/printer/demo-public.pem")),
               vizod::UserError);
}

}  // namespace
}  // namespace kvmfd
