// The live map's layout over the heap's chunks and its lookups for heaps of several chunks.
#include "livemap.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace zelk {

namespace {
// The chunk record at c.
const HeapChunk& chunkAt(Addr c) { return *ptr<HeapChunk>(c); }
}  // namespace

// One segment per chunk, sorted by address, each a whole number of 32-bit words.
void LiveMap::reset(const Heap& h) {
  segments_.clear();
  uint32_t words = 0;
  for (Addr c = h.chunkList(); c != 0; c = chunkAt(c).next) {
    const HeapChunk& ch = chunkAt(c);
    segments_.push_back(Segment{ch.usableStart, ch.usableSize, 0});
  }
  std::sort(segments_.begin(), segments_.end(),
            [](const Segment& a, const Segment& b) { return a.start < b.start; });
  for (Segment& s : segments_) {
    assert((s.start & (layout::GRANULE - 1)) == 0 && "chunk areas are granule-aligned");
    s.firstWord = words;
    words += (s.span + 1023) >> 10;
  }
  end_ = kUnknown;
  bits_.resize(words);
  if (words != 0) std::memset(bits_.data(), 0, words * sizeof(uint32_t));
  if (segments_.size() == 1) {
    oneStart_ = segments_[0].start;
    oneSpan_ = segments_[0].span;
  } else {
    oneStart_ = 0;
    oneSpan_ = 0;
  }
}

// Binary search of the sorted segments.
const LiveMap::Segment* LiveMap::segmentOf(Addr b) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), b,
                             [](Addr a, const Segment& s) { return a < s.start; });
  if (it == segments_.begin()) return nullptr;
  --it;
  return b - it->start < it->span ? &*it : nullptr;
}

// set() for several chunks.
void LiveMap::setSlow(Addr b) {
  const Segment* s = segmentOf(b);
  if (s == nullptr) return;
  uint32_t off = b - s->start;
  assert(end_ == kUnknown && "blocks are listed before the map is first read");
  bits_[s->firstWord + (off >> 10)] |= 1u << ((off >> 5) & 31);
}

// A backward scan over the empty words at the end.
void LiveMap::findEnd() {
  uint32_t n = static_cast<uint32_t>(bits_.size());
  while (n != 0 && bits_[n - 1] == 0) --n;
  end_ = n;
}

// The segment that starts at start.
const LiveMap::Segment* LiveMap::segmentAt(Addr start) const {
  const Segment* s = segmentOf(start);
  return s != nullptr && s->start == start ? s : nullptr;
}

// Reads one bit.
bool LiveMap::test(Addr b) const {
  const Segment* s = segmentOf(b);
  if (s == nullptr) return false;
  uint32_t off = b - s->start;
  return (bits_[s->firstWord + (off >> 10)] >> ((off >> 5) & 31)) & 1;
}

// The first set bit at or behind from's granule.
Addr LiveMap::nextLive(const Segment& s, Addr from) {
  uint32_t* w = words(s);
  uint32_t n = wordsToScan(s);
  uint32_t granule = (from - s.start) >> 5;
  uint32_t i = granule >> 5;
  if (i >= n) return 0;
  uint32_t bits = w[i] & (~0u << (granule & 31));
  while (bits == 0) {
    if (++i >= n) return 0;
    bits = w[i];
  }
  return s.start + (i << 10) + (static_cast<uint32_t>(__builtin_ctz(bits)) << 5);
}

}  // namespace zelk
