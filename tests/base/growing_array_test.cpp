/*
 * Tests GrowingArray and PageBlock. Each GrowingArray element keeps the address it got when
 * pushed, however many follow, and PageBlock gives zero-filled memory of at least the size asked.
 * The growth test pushes 100000 rows of 64 bytes and keeps each row's address to compare once all
 * are in. The block test tries one byte, 5000 bytes, and one byte past a large page.
 */
#include "base/growing_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vizod {
namespace {

struct Row {
  std::uint64_t number;
  char text[56];
};

// Enough rows to fill blocks of small pages and then blocks of large pages.
TEST(GrowingArray, RowsKeepTheirValuesAndPlacesAsTheArrayGrows) {
  GrowingArray<Row> rows;
  constexpr std::size_t kRows = 100'000;
  std::vector<const Row*> places;
  for (std::size_t i = 0; i < kRows; ++i) {
    Row row{i * 7, {}};
    // Each row marks a different text position (i modulo 56), so a row written over another's
    // bytes would show.
    row.text[i % sizeof row.text] = static_cast<char>('a' + i % 26);
    rows.push_back(row);
    places.push_back(&rows.back());
  }
  ASSERT_EQ(rows.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    // The same address as right after the push: no row moved when later blocks were added.
    ASSERT_EQ(&rows[i], places[i]) << i;
    ASSERT_EQ(rows[i].number, i * 7) << i;
    ASSERT_EQ(rows[i].text[i % sizeof rows[i].text], static_cast<char>('a' + i % 26)) << i;
  }
  // After clear, the array takes new rows from index 0 again.
  rows.clear();
  EXPECT_EQ(rows.size(), 0u);
  rows.push_back(Row{42, {}});
  EXPECT_EQ(rows[0].number, 42u);
}

TEST(PageBlock, GivesZeroFilledMemoryAndLargeBlocksOnLargePageBoundaries) {
  for (const std::size_t bytes :
       {std::size_t{1}, std::size_t{5000}, PageBlock::kLargePageBytes + 1}) {
    PageBlock block(bytes);
    ASSERT_GE(block.size(), bytes);
    const auto* data = static_cast<const unsigned char*>(block.data());
    for (std::size_t i = 0; i < block.size(); i += 997) ASSERT_EQ(data[i], 0) << bytes;
    // The scan steps by 997 and may pass over the last byte asked for, so that byte is checked on
    // its own.
    EXPECT_EQ(data[bytes - 1], 0);
#ifndef _WIN32
    if (bytes >= PageBlock::kLargePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % PageBlock::kLargePageBytes, 0u);
    }
#endif
    static_cast<unsigned char*>(block.data())[bytes - 1] = 1;  // writable to its last byte
    PageBlock moved = std::move(block);
    // The moved-from block gives up its memory, and the moved-to block keeps the byte written
    // before the move.
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(moved.data())[bytes - 1], 1);
  }
}

}  // namespace
}  // namespace vizod
