// The live map: one bit per 32-byte granule of every heap chunk, set where a block that the
// marker reached begins. The sweep and the compactor walk the set bits instead of every block,
// so garbage between live objects is passed over in one step and never read; the map lives
// beside the heap (an eighth of a word per granule) and leaves the object headers as they are.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "heap.h"
#include "vmword.h"

namespace zelk {

class LiveMap {
 public:
  // The bits of one chunk's usable area [start, start + span).
  struct Segment {
    Addr start;
    uint32_t span;
    uint32_t firstWord;  // index of the segment's first word in the bit vector
  };

  // Sizes the map to the heap's chunks as they are now and clears every bit.
  void reset(const Heap& h);
  // Sets the bit of the block at b; a block outside the chunks of the last reset is ignored.
  void set(Addr b) {
    uint32_t off = b - oneStart_;
    if (off < oneSpan_) {
      assert(end_ == kUnknown && "blocks are listed before the map is first read");
      bits_[off >> 10] |= 1u << ((off >> 5) & 31);
      return;
    }
    setSlow(b);
  }
  // set() with the one-chunk bounds copied out, so that a loop that also stores to the heap
  // keeps them in registers. Valid until the next reset.
  struct Setter {
    Addr start;
    uint32_t span;
    uint32_t* bits;
    LiveMap* map;
    // Sets the bit of the block at b.
    void set(Addr b) const {
      uint32_t off = b - start;
      if (off < span) {
        bits[off >> 10] |= 1u << ((off >> 5) & 31);
        return;
      }
      map->setSlow(b);
    }
  };
  // The setter of the map as it is now.
  Setter setter() {
    assert(end_ == kUnknown && "blocks are listed before the map is first read");
    return Setter{oneStart_, oneSpan_, bits_.data(), this};
  }
  // The segment of the chunk whose usable area starts at start, or null.
  const Segment* segmentAt(Addr start) const;
  // The first word of a segment's bits.
  uint32_t* words(const Segment& s) { return bits_.data() + s.firstWord; }
  // How many of a segment's words may hold set bits: the words behind the last set bit of
  // the whole map are not read again by each pass (found once, after the marking).
  uint32_t wordsToScan(const Segment& s) {
    if (end_ == kUnknown) findEnd();
    uint32_t n = (s.span + 1023) >> 10;
    if (end_ <= s.firstWord) return 0;
    return end_ - s.firstWord < n ? end_ - s.firstWord : n;
  }
  // True when the bit of b is set (tests and checks).
  bool test(Addr b) const;

  // Calls f(block) for every set bit of segment s in address order. The bits are read a word
  // at a time before f runs, so f may move blocks about (the map describes the old places).
  template <typename F>
  void forEachLive(const Segment& s, F f) {
    forEachLiveFrom(s, s.start, f);
  }

  // forEachLive for the blocks of s from the granule that holds from on.
  template <typename F>
  void forEachLiveFrom(const Segment& s, Addr from, F f) {
    assert(from >= s.start && "a walk starts inside its segment");
    uint32_t* w = words(s);
    uint32_t n = wordsToScan(s);
    uint32_t granule = (from - s.start) >> 5;
    uint32_t first = granule >> 5;
    uint32_t mask = ~0u << (granule & 31);
    for (uint32_t i = first; i < n; ++i) {
      uint32_t bits = w[i];
      if (i == first) bits &= mask;
      Addr base = s.start + (i << 10);
      while (bits != 0) {
        uint32_t bit = static_cast<uint32_t>(__builtin_ctz(bits));
        bits &= bits - 1;
        f(base + (bit << 5));
      }
    }
  }

  // The first block of s at or behind from (inside s), or 0 when none is listed there.
  Addr nextLive(const Segment& s, Addr from);

 private:
  // set() for a heap of several chunks.
  void setSlow(Addr b);
  // Finds one past the last word with a set bit.
  void findEnd();

  static constexpr uint32_t kUnknown = 0xffffffffu;
  // The segment holding b, or null.
  const Segment* segmentOf(Addr b) const;

  std::vector<Segment> segments_;  // sorted by start
  std::vector<uint32_t> bits_;
  Addr oneStart_ = 0;              // the only segment, when the heap is one chunk
  uint32_t oneSpan_ = 0;           // 0 when it is not
  uint32_t end_ = kUnknown;        // one past the last word with a set bit, once read
};

}  // namespace zelk
