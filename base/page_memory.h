#pragma once

// Memory for buffers and for the tables that grow with the input, taken from the system in whole
// pages, already zero-filled. Touching a fresh page is costly (on a virtual machine most of all):
// a small block is given with all its pages in place at once, as it is filled soon; a block of
// kLargePageBytes or more lies on large-page boundaries and the system is asked to back it with
// large pages, one touch for 512 small pages. One implementation per platform:
// page_memory_posix.cpp, page_memory_win32.cpp.

#include <cstddef>

namespace vizod {

class PageBlock {
 public:
  static constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

  PageBlock() = default;
  // At least `bytes` zero bytes. Throws std::bad_alloc when the system has no room.
  explicit PageBlock(std::size_t bytes);
  ~PageBlock();
  PageBlock(PageBlock&& other) noexcept;
  PageBlock& operator=(PageBlock&& other) noexcept;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release() noexcept;

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vizod
