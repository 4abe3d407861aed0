// Room for one pass's large buffers (bits over every record, whole small
// files, block caches), reserved at once and zeroed, in huge pages where the
// system gives them. A fresh small page costs a fault and its zeroing each,
// about 2 us here; a pass over a million records touches thousands of them,
// while a huge page takes one fault for 512 of them.
//
// A memory resource for std::pmr containers: pieces come from the reserved
// room while it lasts (any thread may ask), then from the upstream
// resource. Pieces of the room are given back only with the whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory_resource>

namespace norva {

class BulkMemory : public std::pmr::memory_resource {
 public:
  // Room for about `bytes`; pieces are aligned to 64 bytes.
  explicit BulkMemory(size_t bytes,
                      std::pmr::memory_resource* upstream = std::pmr::new_delete_resource());
  ~BulkMemory() override;
  BulkMemory(const BulkMemory&) = delete;
  BulkMemory& operator=(const BulkMemory&) = delete;

  // A piece's room as counted by the reservation: its bytes rounded up to
  // the alignment (and, in a sanitizer build, a gap behind it).
  static size_t RoomFor(size_t bytes);

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  bool Owns(const void* p) const;

  std::pmr::memory_resource* upstream_;
  char* base_ = nullptr;
  size_t mapped_ = 0;
  char* room_ = nullptr;  // the aligned part pieces come from
  size_t size_ = 0;
  std::atomic<size_t> used_{0};
};

}  // namespace norva
