// Work on every title of a directory shared among a few threads, each with a
// CollectionReader of its own: each thread takes the next title not taken,
// reads it and works on it into one of a ring of results, and the results
// are taken in directory order by the thread that made this object. Loading
// and the per-title work of a whole-collection pass so run side by side,
// while the taker keeps everything that must happen in order. A title that
// has not come after a short wait (its thread held up elsewhere) is loaded
// by the taker itself, so that one thread off the processor does not hold up
// the pass. A title whose load or work threw throws when it is taken, as it
// would have in a plain loop.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "store/collection_reader.h"

namespace norva {

template <class Result>
class CollectionWorkers {
 public:
  // Works on `title`, loading or reading it through `reader`, into `out`,
  // which holds whatever an earlier title left in it.
  using Work = std::function<void(const TitleRecord& title, CollectionReader& reader, Result& out)>;

  // As CollectionReader's; the directory (unchanged while this object
  // lives), the paths the files name and what `work` uses must outlive it.
  // The threads start here and only read the inventory files.
  CollectionWorkers(const DataFiles& files, bool keepEqualEntriesApart, size_t blockBytes,
                    const TitleDirectory& titles, unsigned threads, Work work)
      : files_(files),
        keepEqualEntriesApart_(keepEqualEntriesApart),
        blockBytes_(blockBytes),
        titles_(titles),
        count_(static_cast<uint32_t>(titles.size())),
        shared_(AllFilesThere(files)),
        threads_(shared_ && threads > 0 ? threads : 1),
        slots_(kSlotsPerThread * (threads_ + 1)),
        ring_(std::make_unique<Slot[]>(slots_)),
        work_(std::move(work)) {
    try {
      for (uint32_t w = 0; w < threads_; ++w)
        workers_.emplace_back(
            [this, keepEqualEntriesApart, blockBytes] { Run(keepEqualEntriesApart, blockBytes); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  // Stops the threads; titles not taken may or may not have been loaded.
  ~CollectionWorkers() { Stop(); }
  CollectionWorkers(const CollectionWorkers&) = delete;
  CollectionWorkers& operator=(const CollectionWorkers&) = delete;

  // The next title's result; valid until the next call. Not called beyond
  // the directory's end.
  Result& Next() {
    const uint32_t i = next_++;
    const TitleRecord& title = *take_++;
    HandBack(i);
    Slot& slot = ring_[i % slots_];
    if (!Ready(slot, i)) {
      // The thread that loads it may wait for room that a hand-back made
      // without waking it.
      done_.notify_all();
      // Where the threads cannot keep up (on two cores one thread builds
      // everything), the taker's wait becomes work on the next titles not
      // taken, or title i itself.
      while (shared_ && !Ready(slot, i) && WorkAhead()) {
      }
      // No room left in the ring (a thread held up on an earlier title):
      // a title no thread has taken is worked here and never by a thread.
      if (shared_ && !Ready(slot, i) && ClaimHere(i)) {
        here_.push_back(i);
        return LoadHere(title);
      }
      // A title takes microseconds: a short spin spares most sleeps, each
      // of which costs two system calls. While the threads are held up the
      // spins get shorter, or each title the taker loads would cost one.
      for (int k = 0; k < spins_ && !Ready(slot, i); ++k) Pause();
      if (Ready(slot, i)) {
        spins_ = std::min(kSpins, 2 * spins_ + 64);
      } else if (shared_) {
        spins_ /= 4;
        return LoadHere(title);
      } else {
        for (uint32_t r; (r = slot.ready.load(std::memory_order_acquire)) != i + 1;)
          slot.ready.wait(r, std::memory_order_acquire);
      }
    }
    if (slot.error) std::rethrow_exception(slot.error);
    return slot.result;
  }

 private:
  static constexpr size_t kCacheLine = 64;
  // For each thread and for the taker, which works along when it waits.
  static constexpr uint32_t kSlotsPerThread = 8;
  static constexpr uint32_t kWakeEvery = 4;
  static constexpr int kSpins = 4000;

  // The taker spins on `ready` while a thread writes the result: each on
  // cache lines of its own, or every write would pull the line away from
  // under the spin and back.
  struct Slot {
    alignas(kCacheLine) Result result;
    std::exception_ptr error;
    alignas(kCacheLine) std::atomic<uint32_t> ready{0};  // i + 1 once it holds title i
  };

  // A file that is missing is created by the first load that needs it, in
  // that reader's view only (its blank record is never written out): then
  // one thread alone loads, as a plain loop would, and the taker waits.
  static bool AllFilesThere(const DataFiles& files) {
    for (std::string_view leaf : {kMain1File, kMain2File, kTitle3File})
      if (!files.fs().Exists(files.HostPath(leaf))) return false;
    return true;
  }

  static bool Ready(const Slot& slot, uint32_t i) {
    return slot.ready.load(std::memory_order_acquire) == i + 1;
  }

  // Hands back the slots of the titles before i that were taken and are
  // written: a title the taker loaded itself keeps its slot until its thread
  // has written it too. A thread waiting for room is woken once every few.
  void HandBack(uint32_t i) {
    while (handedBack_ < i) {
      if (hereHead_ < here_.size() && here_[hereHead_] == handedBack_) {
        ++hereHead_;  // worked outside the ring: its slot was never used
      } else if (!Ready(ring_[handedBack_ % slots_], handedBack_)) {
        break;
      }
      ++handedBack_;
    }
    if (hereHead_ == here_.size()) {
      here_.clear();
      hereHead_ = 0;
    }
    if (handedBack_ == storedBack_) return;
    storedBack_ = handedBack_;
    done_.store(handedBack_, std::memory_order_release);
    if (handedBack_ - wokenAt_ >= kWakeEvery) {
      wokenAt_ = handedBack_;
      done_.notify_all();
    }
  }

  // The next title not taken worked on by the taker into its slot, as a
  // thread would; false when none is left, or when its slot still holds a
  // result not handed back, which only the taker itself could free.
  bool WorkAhead() {
    if (ownFailed_) return false;
    const TitleRecord* title = nullptr;
    uint32_t j = 0;
    {
      std::lock_guard<std::mutex> hold(claimLock_);
      if (claimed_ >= count_ || claimed_ >= handedBack_ + slots_) return false;
      title = &*claimNext_;
      ++claimNext_;
      j = claimed_++;
    }
    if (!own_)
      own_ = std::make_unique<CollectionReader>(files_, keepEqualEntriesApart_, blockBytes_);
    Slot& slot = ring_[j % slots_];
    try {
      work_(*title, *own_, slot.result);
    } catch (...) {
      slot.error = std::current_exception();
      ownFailed_ = true;
    }
    slot.ready.store(j + 1, std::memory_order_release);
    return true;
  }

  // Takes title i for the taker alone when no thread has taken it.
  bool ClaimHere(uint32_t i) {
    std::lock_guard<std::mutex> hold(claimLock_);
    if (claimed_ != i) return false;
    ++claimNext_;
    ++claimed_;
    return true;
  }

  // The title loaded and worked on by the taker, as a thread would.
  Result& LoadHere(const TitleRecord& title) {
    if (!own_)
      own_ = std::make_unique<CollectionReader>(files_, keepEqualEntriesApart_, blockBytes_);
    work_(title, *own_, ownResult_);
    return ownResult_;
  }

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void Stop() {
    stop_.store(true, std::memory_order_release);
    // Every result counts as handed back: a thread waiting for room goes on
    // and sees the stop.
    done_.store(UINT32_MAX, std::memory_order_release);
    done_.notify_all();
    for (std::thread& t : workers_)
      if (t.joinable()) t.join();
  }

  enum class Claimed { kTitle, kNoRoom, kEnd };
  // The next title not taken, and its number, when its slot is free with
  // `done` results handed back.
  Claimed Claim(uint32_t done, const TitleRecord** title, uint32_t* i) {
    std::lock_guard<std::mutex> hold(claimLock_);
    if (claimed_ >= count_) return Claimed::kEnd;
    if (done != UINT32_MAX && claimed_ >= done + slots_) return Claimed::kNoRoom;
    *title = &*claimNext_;
    ++claimNext_;
    *i = claimed_++;
    return Claimed::kTitle;
  }

  void Run(bool keepEqualEntriesApart, size_t blockBytes) {
    CollectionReader reader(files_, keepEqualEntriesApart, blockBytes);
    // A thread held up elsewhere holds up only the title it has taken.
    const TitleRecord* title = nullptr;
    uint32_t i = 0;
    for (;;) {
      // Room first, then the title: one taken without room would wait
      // while the taker, working along, goes on past it.
      const uint32_t done = done_.load(std::memory_order_acquire);
      const Claimed c = Claim(done, &title, &i);
      if (c == Claimed::kEnd) return;
      if (c == Claimed::kNoRoom) {
        done_.wait(done, std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire)) return;
        continue;
      }
      if (stop_.load(std::memory_order_acquire)) return;
      Slot& slot = ring_[i % slots_];
      bool failed = false;
      try {
        work_(*title, reader, slot.result);
      } catch (...) {
        slot.error = std::current_exception();
        failed = true;
      }
      slot.ready.store(i + 1, std::memory_order_release);
      slot.ready.notify_one();
      // Titles after a failed one are never taken.
      if (failed) return;
    }
  }

  const DataFiles files_;
  const bool keepEqualEntriesApart_;
  const size_t blockBytes_;
  const TitleDirectory& titles_;
  const uint32_t count_;
  const bool shared_;  // every file there: the taker may load a title itself
  const uint32_t threads_;
  const uint32_t slots_;
  std::unique_ptr<Slot[]> ring_;
  Work work_;
  // Results handed back; only grows. 32 bits: waiting on it is a bare futex.
  std::atomic<uint32_t> done_{0};
  std::atomic<bool> stop_{false};
  std::mutex claimLock_;
  TitleDirectory::Titles::const_iterator claimNext_ = titles_.begin();
  uint32_t claimed_ = 0;
  uint32_t next_ = 0;                                              // the title Next gives
  TitleDirectory::Titles::const_iterator take_ = titles_.begin();  // and its record
  uint32_t handedBack_ = 0;                // titles whose slots the taker has handed back
  uint32_t storedBack_ = 0;                // the count done_ holds
  uint32_t wokenAt_ = 0;                   // the count at the last wake-up
  int spins_ = kSpins;                     // the spin before the taker loads a title itself
  std::unique_ptr<CollectionReader> own_;  // the taker's own, once it loads
  bool ownFailed_ = false;                 // a title it worked ahead on threw
  // Titles ClaimHere took that are not handed back yet, rising.
  std::vector<uint32_t> here_;
  size_t hereHead_ = 0;
  Result ownResult_;
  std::vector<std::thread> workers_;
};

}  // namespace norva
