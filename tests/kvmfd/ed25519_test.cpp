// Ed25519 against the published test vectors, messages beyond 64 KiB, forged and malformed
// signatures, and the PEM key forms.
#include "kvmfd/ed25519.h"

#include <gtest/gtest.h>

#include "kvmfd/dump_format.h"
#include "test_support.h"

namespace kvmfd {
namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

template <std::size_t N>
std::array<uint8_t, N> Array(const std::string& hex) {
  const auto bytes = FromHex(hex);
  std::array<uint8_t, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

// RFC 8032, section 7.1: tests 1 to 3.
TEST(Ed25519, PublishedVectorsGiveTheirKeysAndSignatures) {
  struct Vector {
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
  };
  const Vector vectors[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701c"
       "f9b46bd25bf5f0595bbe24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0"
       "f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
       "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f76098"
       "4dc6594a7c15e9716ed28dc027beceea1ec40a"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.seed);
    const auto seed = Array<32>(v.seed);
    const auto key = Array<32>(v.publicKey);
    const auto message = FromHex(v.message);
    EXPECT_EQ(PublicKeyOf(seed), key);
    EXPECT_EQ(SignEd25519(message, seed), (Array<64>(v.signature)));
    EXPECT_TRUE(VerifyEd25519(message, Array<64>(v.signature), key));
  }
}

// Dumps run to megabytes; the sample's was signed elsewhere and must come out the same.
TEST(Ed25519, LongMessagesSignAsBefore) {
  const auto dump = test::ReadBytes(std::string(VIZOD_SAMPLES) + "/printer/SAMPLE.MFD");
  ASSERT_GT(dump.size(), 65536u);
  const std::size_t signedLength = dump.size() - 68;  // algorithm, length, signature
  const auto resigned =
      SignDumpWithPemText(std::span(dump).first(signedLength), test::DemoPrivateKeyPem());
  EXPECT_EQ(resigned, dump);
}

TEST(Ed25519, AlteredOrMalformedSignaturesFail) {
  const auto seed = *NewPrivateSeed();
  const auto key = *PublicKeyOf(seed);
  std::vector<uint8_t> message(70000, 0x5a);
  const auto signature = *SignEd25519(message, seed);
  ASSERT_TRUE(VerifyEd25519(message, signature, key));

  auto alteredMessage = message;
  alteredMessage[69999] ^= 1;
  EXPECT_FALSE(VerifyEd25519(alteredMessage, signature, key));
  auto alteredR = signature;
  alteredR[3] ^= 0x10;
  EXPECT_FALSE(VerifyEd25519(message, alteredR, key));
  EXPECT_FALSE(VerifyEd25519(message, std::span(signature).first(63), key));
  EXPECT_FALSE(VerifyEd25519(message, signature, *PublicKeyOf(*NewPrivateSeed())));

  // S + L is the same number modulo L: accepting it would give every signature a second form.
  const auto order = FromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  auto bigS = signature;
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = bigS[32 + i] + order[i] + carry;
    bigS[32 + i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
  }
  EXPECT_FALSE(VerifyEd25519(message, bigS, key));

  // y = 2 has no x on the curve.
  PublicKey notAPoint{};
  notAPoint[0] = 2;
  EXPECT_FALSE(VerifyEd25519(message, signature, notAPoint));
}

// Keys of small order let a signature that anyone can make verify any message: with the neutral
// element as key, R = the neutral element and S = 0. Other encodings of a point than its one
// canonical form are refused too.
TEST(Ed25519, SmallOrderAndNonCanonicalKeysAreRefused) {
  const char* refused[] = {
      // the eight points of small order
      "0100000000000000000000000000000000000000000000000000000000000000",
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "0000000000000000000000000000000000000000000000000000000000000000",
      "0000000000000000000000000000000000000000000000000000000000000080",
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
      "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
      "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
      // the neutral element with the sign bit of an x of 0, and as y + p
      "0100000000000000000000000000000000000000000000000000000000000080",
      "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      // y = p, y = p + 3 (another point's y, not reduced)
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "f0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
  };
  const std::vector<uint8_t> message(100000, 0x33);
  for (const char* hex : refused) {
    SCOPED_TRACE(hex);
    const auto key = Array<32>(hex);
    EXPECT_FALSE(IsUsablePublicKey(key));
    // R = the key itself and S = 0: [0]B - [k]A is A's multiple, the right one for small order.
    Signature trivial{};
    std::copy(key.begin(), key.end(), trivial.begin());
    EXPECT_FALSE(VerifyEd25519(message, trivial, key));
    Signature neutral{};
    neutral[0] = 1;
    EXPECT_FALSE(VerifyEd25519(message, neutral, key));
  }
  EXPECT_TRUE(IsUsablePublicKey(DemonstrationPublicKey()));
  EXPECT_TRUE(IsUsablePublicKey(*PublicKeyOf(*NewPrivateSeed())));
}

TEST(Ed25519, PemKeysReadBackAndForeignTextsAreRefused) {
  const std::string samples = std::string(VIZOD_SAMPLES) + "/printer/";
  const std::string privatePem = test::ReadFile(samples + "demo-private.pem");
  const std::string publicPem = test::ReadFile(samples + "demo-public.pem");
  const auto seed = PrivateSeedFromPem(privatePem);
  ASSERT_TRUE(seed);
  EXPECT_EQ(PublicKeyOf(*seed), DemonstrationPublicKey());
  EXPECT_EQ(PublicKeyFromPublicPem(publicPem), DemonstrationPublicKey());
  EXPECT_EQ(PrivateKeyPem(*seed), privatePem);
  EXPECT_EQ(PublicKeyPem(DemonstrationPublicKey()), publicPem);

  // PKCS #8 version 1 carries the public key after the seed.
  const std::string withPublicKey =
      "-----BEGIN PRIVATE KEY-----\n"
      "MFECAQEwBQYDK2VwBCIEIKEXfkMb+QjLLS867bFho8bD+HVdpy1zvecv7jj1YrKd\n"
      "gSEACkrDNsAzYLJzzexqUXxiww8puyYfcYVlnj7UEb/u5PQ=\n"
      "-----END PRIVATE KEY-----\n";
  EXPECT_EQ(PrivateSeedFromPem(withPublicKey), seed);

  const std::string foreign[] = {
      "",
      publicPem,  // a public key where a private one is wanted
      // X25519 (1.3.101.110), same shape
      "-----BEGIN PRIVATE "
      "KEY-----\nMC4CAQAwBQYDK2VuBCIEIKEXfkMb+QjLLS867bFho8bD+HVdpy1zvecv7jj1YrKd\n"
      "-----END PRIVATE KEY-----\n",
      // cut short
      "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIKEXfkMb+QjLLS867bFho8bD+HVdpy1zvecv\n"
      "-----END PRIVATE KEY-----\n",
      // not base64
      "-----BEGIN PRIVATE "
      "KEY-----\nMC4CAQAwBQYDK2VwBCIEIKEXfkMb+QjLLS867bFho8bD+HVd*y1zvecv7jj1YrKd\n"
      "-----END PRIVATE KEY-----\n",
      "-----BEGIN ENCRYPTED PRIVATE "
      "KEY-----\nMC4CAQAwBQYDK2VwBCIEIKEXfkMb+QjLLS867bFho8bD+HVdpy1zvecv7"
      "jj1YrKd\n-----END ENCRYPTED PRIVATE KEY-----\n",
  };
  for (const auto& text : foreign) EXPECT_FALSE(PrivateSeedFromPem(text)) << text;
  EXPECT_FALSE(PublicKeyFromPublicPem(privatePem));
  // A file that holds the private half beside the public one is no public key file.
  EXPECT_FALSE(PublicKeyFromPublicPem(publicPem + privatePem));
}

}  // namespace
}  // namespace kvmfd
