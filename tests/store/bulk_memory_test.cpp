#include "store/bulk_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <thread>
#include <utility>
#include <vector>

namespace norva {
namespace {

// Counts what reaches the upstream resource, so that a test sees which
// pieces came from the room and which did not.
class CountingResource : public std::pmr::memory_resource {
 public:
  int allocations = 0;
  int deallocations = 0;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    ++allocations;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    ++deallocations;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
    return this == &o;
  }
};

// Pieces of a small and of a huge-page room: zeroed, aligned, apart from one
// another, written whole without touching a neighbour; once the room is used
// up the rest comes from upstream and goes back there.
TEST(BulkMemoryTest, HandsOutSeparateZeroedPiecesThenFallsBackUpstream) {
  const size_t sizes[] = {1, 63, 64, 100, 4096, 200000};
  for (size_t room : {size_t{300000}, size_t{3} << 20}) {
    CountingResource upstream;
    {
      BulkMemory memory(room, &upstream);
      std::vector<std::pair<uint8_t*, size_t>> pieces;
      size_t reserved = 0;
      for (size_t i = 0; reserved + BulkMemory::RoomFor(sizes[i % 6]) <= room; ++i) {
        const size_t n = sizes[i % 6];
        auto* p = static_cast<uint8_t*>(memory.allocate(n, 8));
        reserved += BulkMemory::RoomFor(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << n;
        EXPECT_TRUE(std::all_of(p, p + n, [](uint8_t b) { return b == 0; })) << n;
        std::memset(p, static_cast<int>(i + 1), n);
        pieces.emplace_back(p, n);
      }
      EXPECT_EQ(upstream.allocations, 0) << room;
      for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [p, n] = pieces[i];
        EXPECT_TRUE(std::all_of(p, p + n, [&](uint8_t b) { return b == uint8_t(i + 1); }))
            << "piece " << i << " of " << n << " bytes overwritten, room " << room;
      }
      // More than the room holds: upstream, and back there.
      void* more = memory.allocate(room, 8);
      EXPECT_EQ(upstream.allocations, 1);
      memory.deallocate(more, room, 8);
      EXPECT_EQ(upstream.deallocations, 1);
      // A piece of the room given back does not reach upstream.
      memory.deallocate(pieces[0].first, pieces[0].second, 8);
      EXPECT_EQ(upstream.deallocations, 1);
    }
  }
}

// Threads taking pieces at once never get the same room.
TEST(BulkMemoryTest, ThreadsTakePiecesApart) {
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  BulkMemory memory(kThreads * kEach * BulkMemory::RoomFor(100));
  std::vector<std::vector<uint8_t*>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(static_cast<uint8_t*>(memory.allocate(100)));
    });
  for (std::thread& t : threads) t.join();
  std::vector<uint8_t*> all;
  for (const auto& g : got) all.insert(all.end(), g.begin(), g.end());
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i] - all[i - 1], 100) << "pieces " << i - 1 << " and " << i << " overlap";
}

}  // namespace
}  // namespace norva
