#include "store/bulk_memory.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define NORVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVA_ASAN 1
#endif
#endif
#ifdef NORVA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace norva {
namespace {

constexpr size_t kAlign = 64;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
#ifdef NORVA_ASAN
// A gap behind each piece, left poisoned, so that writing past a piece's
// end is caught as it would be on the heap.
constexpr size_t kGap = kAlign;
#else
constexpr size_t kGap = 0;
#endif

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

size_t BulkMemory::RoomFor(size_t bytes) { return RoundUp(bytes, kAlign) + kGap; }

BulkMemory::BulkMemory(size_t bytes, std::pmr::memory_resource* upstream) : upstream_(upstream) {
  if (bytes == 0) return;
  // Whole huge pages on a huge page's boundary: more is mapped, and the
  // ends beyond the boundaries given back. Less than one is left in small
  // pages, so that a small pass does not hold a huge page.
  const bool huge = bytes >= kHugePage;
  const size_t page = huge ? kHugePage : kSmallPage;
  size_ = RoundUp(bytes, page);
  mapped_ = huge ? size_ + kHugePage : size_;
  void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    // Everything from upstream, as if there were no room.
    size_ = mapped_ = 0;
    return;
  }
  base_ = static_cast<char*>(p);
  room_ = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(base_), page));
  const size_t head = static_cast<size_t>(room_ - base_);
  const size_t tail = mapped_ - head - size_;
  // Giving back the ends can only fail on a range that is not mapped; kept
  // mapped, they cost address space only.
  if (head != 0 && munmap(base_, head) == 0) {
    base_ = room_;
    mapped_ -= head;
  }
  if (tail != 0 && munmap(room_ + size_, tail) == 0) mapped_ -= tail;
  // Only advice: without it the room has small pages, which work the same.
  if (huge) (void)madvise(room_, size_, MADV_HUGEPAGE);
#ifdef NORVA_ASAN
  ASAN_POISON_MEMORY_REGION(room_, size_);
#endif
}

BulkMemory::~BulkMemory() {
  if (base_ == nullptr) return;
#ifdef NORVA_ASAN
  ASAN_UNPOISON_MEMORY_REGION(room_, size_);
#endif
  munmap(base_, mapped_);
}

bool BulkMemory::Owns(const void* p) const {
  const auto* c = static_cast<const char*>(p);
  return room_ != nullptr && c >= room_ && c < room_ + size_;
}

void* BulkMemory::do_allocate(size_t bytes, size_t alignment) {
  if (alignment <= kAlign && size_ != 0) {
    const size_t n = RoomFor(bytes);
    const size_t at = used_.fetch_add(n, std::memory_order_relaxed);
    if (at <= size_ && n <= size_ - at) {
#ifdef NORVA_ASAN
      ASAN_UNPOISON_MEMORY_REGION(room_ + at, bytes);
#endif
      return room_ + at;
    }
  }
  return upstream_->allocate(bytes, alignment);
}

void BulkMemory::do_deallocate(void* p, size_t bytes, size_t alignment) {
  if (!Owns(p)) {
    upstream_->deallocate(p, bytes, alignment);
    return;
  }
#ifdef NORVA_ASAN
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

}  // namespace norva
