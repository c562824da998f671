/*
 * Destruction and moves of PageBlock; a move leaves its source empty, so its destructor frees
 * nothing.
 */
#include "base/page_memory.h"

#include <utility>

namespace vizod {

PageBlock::~PageBlock() {
  Release();
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept {
  if (this != &other) {
    // Frees this block's own pages before taking the other's, which would otherwise be lost.
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vizod
