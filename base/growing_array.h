#pragma once

#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "base/page_memory.h"

namespace vizod {

// Rows added at the end and read by index, for tables that grow with the input. The rows lie in
// blocks that double in size, so a small table stays small, growing never copies a row nor needs
// room for the rows twice, and a row stays where it is while the array lives.
template <class T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "rows are copied as bytes into zero-filled pages and never destroyed");

 public:
  std::size_t size() const { return size_; }

  const T& operator[](std::size_t index) const { return *Place(index); }
  T& operator[](std::size_t index) { return *Place(index); }
  const T& back() const { return (*this)[size_ - 1]; }

  void push_back(const T& row) {
    if (size_ == capacity_) AddBlock();
    new (Place(size_)) T(row);
    ++size_;
  }

  void clear() {
    blocks_.clear();
    size_ = 0;
    capacity_ = 0;
  }

 private:
  // The first block holds a page's worth of rows; block k holds kFirstRows << k.
  static constexpr std::size_t kFirstRows =
      std::bit_floor(sizeof(T) >= 4096 ? std::size_t{1} : 4096 / sizeof(T));

  T* Place(std::size_t index) const {
    const std::size_t slot = index / kFirstRows + 1;
    const auto block = static_cast<std::size_t>(std::bit_width(slot) - 1);
    const std::size_t first = kFirstRows * ((std::size_t{1} << block) - 1);
    return static_cast<T*>(blocks_[block].data()) + (index - first);
  }

  void AddBlock() {
    const std::size_t rows = kFirstRows << blocks_.size();
    blocks_.emplace_back(rows * sizeof(T));
    capacity_ += rows;
  }

  std::vector<PageBlock> blocks_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vizod
