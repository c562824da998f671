#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "base/page_memory.h"

// Under AddressSanitizer the blocks come from the allocator it watches, so that it sees a read or
// a write past a table's end; it cannot see one inside a mapping of ours.
#if defined(__SANITIZE_ADDRESS__)
#define VIZOD_WATCHED_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIZOD_WATCHED_BLOCKS 1
#endif
#endif

namespace vizod {

namespace {

#ifdef VIZOD_WATCHED_BLOCKS
std::align_val_t AlignmentOf(std::size_t bytes) {
  return std::align_val_t{bytes >= PageBlock::kLargePageBytes ? PageBlock::kLargePageBytes : 4096};
}
#endif

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

char* MapZeroPages(std::size_t bytes, int flags = 0) {
  void* pages =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(pages);
}

// Maps one large page more than asked and gives back the parts before the first boundary and
// after the block.
char* MapOnLargePageBoundary(std::size_t bytes) {
  char* mapped = MapZeroPages(bytes + PageBlock::kLargePageBytes);
  const auto address = reinterpret_cast<std::uintptr_t>(mapped);
  char* aligned = mapped + (RoundUp(address, PageBlock::kLargePageBytes) - address);
  if (aligned != mapped) ::munmap(mapped, static_cast<std::size_t>(aligned - mapped));
  char* end = mapped + bytes + PageBlock::kLargePageBytes;
  if (end != aligned + bytes)
    ::munmap(aligned + bytes, static_cast<std::size_t>(end - (aligned + bytes)));
  return aligned;
}

}  // namespace

PageBlock::PageBlock(std::size_t bytes) {
  if (bytes == 0) return;
#ifdef VIZOD_WATCHED_BLOCKS
  data_ = ::operator new(bytes, AlignmentOf(bytes));
  std::memset(data_, 0, bytes);
  size_ = bytes;
  return;
#endif
  if (bytes < kLargePageBytes) {
    size_ = RoundUp(bytes, 4096);
#ifdef MAP_POPULATE
    data_ = MapZeroPages(size_, MAP_POPULATE);
#else
    data_ = MapZeroPages(size_);
#endif
    return;
  }
  size_ = RoundUp(bytes, kLargePageBytes);
  data_ = MapOnLargePageBoundary(size_);
#ifdef MADV_HUGEPAGE
  // Advice only: where large pages are off or unknown the block works the same, page by page.
  ::madvise(data_, size_, MADV_HUGEPAGE);
#endif
}

void PageBlock::Release() noexcept {
#ifdef VIZOD_WATCHED_BLOCKS
  if (data_ != nullptr) ::operator delete(data_, AlignmentOf(size_));
#else
  if (data_ != nullptr) ::munmap(data_, size_);
#endif
  data_ = nullptr;
  size_ = 0;
}

}  // namespace vizod
