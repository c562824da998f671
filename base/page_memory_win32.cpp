#include <windows.h>

#include <new>

#include "base/page_memory.h"

namespace vizod {

// Large pages on Windows need a privilege that ordinary users lack: the block is committed in
// ordinary pages, which the system zero-fills.
PageBlock::PageBlock(std::size_t bytes) {
  if (bytes == 0) return;
  data_ = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data_ == nullptr) throw std::bad_alloc();
  size_ = bytes;
}

void PageBlock::Release() noexcept {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace vizod
