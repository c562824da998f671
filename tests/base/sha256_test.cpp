/*
 * Tests Sha256 against the standard's example digests, and Sha256OfFile on a file and on a folder.
 * Each message is fed through Add in pieces of several sizes, and the digest from HexDigest must
 * not depend on how the bytes were split.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

// The standard's examples, fed whole and in pieces that cross the 64-byte blocks unevenly.
TEST(Sha256Test, GivesTheStandardsDigestsHoweverTheBytesArePieced) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // Pieces of 63 and 64 bytes fall just short of and on the 64-byte block edge, and 1000 crosses
    // several blocks. The message size plus one feeds the message in a single call, and the empty
    // message makes no Add call at all.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                    std::size_t{1000}, c.message.size() + 1}) {
      SCOPED_TRACE(std::to_string(c.message.size()) + " bytes in pieces of " +
                   std::to_string(piece));
      Sha256 hash;
      for (std::size_t at = 0; at < c.message.size(); at += piece)
        hash.Add(std::string_view(c.message).substr(at, piece));
      EXPECT_EQ(hash.HexDigest(), c.digest);
    }
  }
}

TEST(Sha256Test, HashesAFileAndRefusesAFolder) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("a"), "abc");
  // Sha256OfFile also returns the file's byte count through size: 3 for "abc".
  std::uint64_t size = 0;
  EXPECT_EQ(Sha256OfFile(folder.Path("a"), size),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(size, 3u);
  // A folder throws FileError instead of being hashed.
  EXPECT_THROW(Sha256OfFile(folder.path().string(), size), FileError);
}

}  // namespace
}  // namespace vizod
