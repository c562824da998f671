#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "convert/rps_key.h"

namespace vizod {
namespace {

std::string Series(std::initializer_list<int> bytes) {
  std::string series;
  for (int b : bytes) series.push_back(static_cast<char>(b));
  return series;
}

// Every series byte at every position and the numbers at the ends of twelve digits come back as
// they went in, and no two of them pack alike.
TEST(RpsKeyTest, PackAndUnpackKeepEveryByteAndEveryTwelveDigitNumber) {
  const std::int64_t numbers[] = {0, 1, 99'999'999'999, 261'115'000'123, kLargestRpsNumber};
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  int made = 0;
  for (std::int64_t number : numbers) {
    for (unsigned position = 0; position < kRpsSeriesBytes; ++position) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string series = "01001";
        series[position] = static_cast<char>(byte);
        const std::uint32_t value = 0xFFFFFFFFu - static_cast<std::uint32_t>(byte);
        const PackedRpsKey key = PackRpsKey(series, number, value);
        const UnpackedRpsKey back = UnpackRpsKey(key);
        ASSERT_EQ(std::string(back.series.begin(), back.series.end()), series);
        ASSERT_EQ(back.number, number);
        ASSERT_EQ(back.value, value);
        ASSERT_EQ(key.Value(), value);
        seen.insert({key.low, key.rest & 0xFFFFFFFF});
        ++made;
      }
    }
  }
  // "01001" itself comes up once a position, so five fewer than made per number, plus itself.
  EXPECT_EQ(seen.size(),
            static_cast<std::size_t>(made) - std::size(numbers) * (kRpsSeriesBytes - 1));
}

// The set tells keys apart by every byte and every digit of the number, while the numbers ascend
// and in the hash table alike, and gives back the first line of a repeated key.
TEST(RpsKeyTest, KeySetTellsKeysApartByEveryByte) {
  for (bool hashed : {false, true}) {
    SCOPED_TRACE(hashed ? "hash table" : "ascending numbers");
    RpsKeySet keys;
    std::uint32_t line = 1;
    // A number above the rest first: the next key turns the numbers back.
    if (hashed) {
      ASSERT_EQ(keys.Insert("zzzzz", kLargestRpsNumber, line++), 0u);
    }
    std::map<std::pair<std::string, std::int64_t>, std::uint32_t> first;
    for (int pass = 0; pass < 2; ++pass) {
      for (std::int64_t number : {kLargestRpsNumber - 1, std::int64_t{1}}) {
        if (!hashed && number == 1) continue;  // would turn the numbers back
        for (unsigned position = 0; position < kRpsSeriesBytes; ++position) {
          for (int byte = 0; byte < 256; ++byte) {
            std::string series = "01001";
            series[position] = static_cast<char>(byte);
            const auto known = first.find({series, number});
            const std::uint32_t expected = known == first.end() ? 0 : known->second;
            ASSERT_EQ(keys.Insert(series, number, line), expected) << position << " " << byte;
            first.emplace(std::pair{series, number}, line++);
          }
        }
      }
    }
  }
}

// Keys made to share a slot under a hash that leaves series bytes 1 and 2 out of it, as this set's
// once did: the probes, growing the table included, stay a small multiple of the keys, where
// such a hash takes some N * N / 4, billions for these 131,072 keys.
TEST(RpsKeyTest, CraftedKeysStayLinear) {
  RpsKeySet keys;
  std::uint32_t line = 1;
  std::uint64_t inserted = 0;
  for (std::int64_t number : {std::int64_t{5}, std::int64_t{4}}) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; b += 2) {
        ASSERT_EQ(keys.Insert(Series({'0', a, b, '0', '1'}), number, line++), 0u);
        ++inserted;
      }
    }
  }
  EXPECT_LE(keys.Probes(), 8 * inserted);
}

}  // namespace
}  // namespace vizod
