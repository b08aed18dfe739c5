// Stack maps: decoding of call-site entries (inline, delta and maps-area forms) and the sorted
// list of registered tables with its one-entry cache.
#include "stackmap.h"

#include <algorithm>
#include <cstring>

namespace zelk {

namespace {
// The record header at r.
const StackMapTableRecord& rec(Addr r) { return *ptr<StackMapTableRecord>(r); }
// Entry i of record r.
uint32_t entryAt(Addr r, uint32_t i) { return loadWord(r + layout::SMT_ENTRIES + 4 * i); }
// Word w of the maps area of record r.
uint32_t mapsWord(Addr r, uint32_t w) {
  return loadWord(r + layout::SMT_ENTRIES + 4 * rec(r).entryCount + 4 * w);
}
// Flips map bit p (31 bits to a word); returns false when it lies beyond capacity.
bool flipBit(uint32_t* out, uint32_t capacity, uint32_t p) {
  uint32_t w = p / smentry::kBitsPerWord;
  if (w >= capacity) return false;
  out[w] ^= 1u << (p % smentry::kBitsPerWord);
  return true;
}
}  // namespace

// Decodes entry i: finds the last non-delta entry at or before i, decodes it and applies the
// deltas after it in order.
int32_t decodeStackMapEntry(Addr record, uint32_t i, uint32_t* out, uint32_t capacity) {
  if (i >= rec(record).entryCount || capacity == 0) return -1;
  uint32_t base = i;
  while ((entryAt(record, base) & (smentry::kInMapsArea | smentry::kDelta)) == smentry::kDelta) {
    if (base == 0) return -1;
    --base;
  }
  uint32_t e = entryAt(record, base);
  uint32_t count = 1;
  if ((e & smentry::kInMapsArea) != 0) {
    uint32_t w = e >> 21;
    count = 0;
    for (;;) {
      if (count >= capacity) return -1;
      uint32_t word = mapsWord(record, w + count);
      out[count++] = word & ~smentry::kContinue;
      if ((word & smentry::kContinue) == 0) break;
    }
  } else {
    out[0] = e >> smentry::kInlineShift;
  }
  for (uint32_t j = base + 1; j <= i; ++j) {
    uint32_t d = entryAt(record, j);
    uint32_t value = (d >> 21) & 0x1f;
    uint32_t pos = d >> 26;
    for (uint32_t b = 0; b < 5; ++b) {
      if (((value >> b) & 1) == 0) continue;
      if (!flipBit(out, capacity, pos + b)) return -1;
      count = std::max(count, (pos + b) / smentry::kBitsPerWord + 1);
    }
  }
  return static_cast<int32_t>(count);
}

// Bounds, order and map checks of one record.
const char* checkStackMapTable(Addr record, uint32_t bytes) {
  if (bytes < layout::SMT_ENTRIES) return "stack map table truncated";
  const StackMapTableRecord& h = rec(record);
  uint32_t room = (bytes - layout::SMT_ENTRIES) / 4;
  if (h.entryCount > room) return "stack map entries beyond the table";
  if (h.longestMap == 0 || h.longestMap > kMaxLongestMap) return "bad longest map";
  if (h.codeSize > 4 * smentry::kOffsetMask) return "code size beyond the entry range";
  uint32_t mapsWords = room - h.entryCount;
  uint32_t bits = h.longestMap * smentry::kBitsPerWord;
  uint32_t prev = 0;
  for (uint32_t i = 0; i < h.entryCount; ++i) {
    uint32_t e = entryAt(record, i);
    uint32_t off = e & smentry::kOffsetMask;
    if (i > 0 && off <= prev) return "stack map entries out of order";
    if (4 * off > h.codeSize) return "stack map entry beyond the code";
    prev = off;
    if ((e & smentry::kInMapsArea) != 0) {
      uint32_t w = e >> 21, n = 0;
      for (;;) {
        if (w + n >= mapsWords) return "stack map beyond the maps area";
        if (++n > h.longestMap) return "stack map longer than the longest map";
        if ((mapsWord(record, w + n - 1) & smentry::kContinue) == 0) break;
      }
    } else if ((e & smentry::kDelta) != 0) {
      if (i == 0) return "first stack map entry is a delta";
      if ((e >> 26) + 5 > bits) return "stack map delta beyond the longest map";
    }
  }
  return nullptr;
}

// Each record of the chain in bounds, moving forward.
const char* checkStackMapChain(Addr chain, uint32_t bytes) {
  uint32_t at = 0;
  for (;;) {
    if (bytes - at < layout::SMT_ENTRIES) return "stack map table truncated";
    Addr r = chain + at;
    uint32_t next = rec(r).nextOffset;
    uint32_t limit = next == 0 ? bytes - at : next;
    if (next != 0 && (next > bytes - at || (next & 3) != 0)) return "bad next stack map table";
    if (const char* why = checkStackMapTable(r, limit)) return why;
    if (next == 0) return nullptr;
    at += next;
  }
}

// Inserts every record of a chain, keeping the list sorted by code start; the longest maps
// are bounded first, since the decoding buffer is sized by them.
const char* StackMapRegistry::registerChain(Addr chain) {
  for (Addr r = chain; r != 0;) {
    uint32_t longest = rec(r).longestMap;
    if (longest == 0 || longest > kMaxLongestMap) return "bad longest map";
    uint32_t next = rec(r).nextOffset;
    r = next == 0 ? 0 : r + next;
  }
  for (Addr r = chain; r != 0;) {
    auto at = std::upper_bound(tables_.begin(), tables_.end(), rec(r).codeStart,
                               [](Addr start, Addr t) { return start < rec(t).codeStart; });
    tables_.insert(at, r);
    uint32_t want = rec(r).longestMap + 3;
    if (buffer_.size() < want) buffer_.resize(want, 0);
    uint32_t next = rec(r).nextOffset;
    r = next == 0 ? 0 : r + next;
  }
  cachedRa_ = 0;
  cachedCount_ = -1;
  return nullptr;
}

// A file's table checked whole first; a table of this run's compiler bounded by registerChain.
const char* registerStackMapTable(StackMapRegistry& registry, Addr table, uint32_t bytes) {
  if (bytes > 0) {
    if (const char* why = checkStackMapChain(table, bytes)) return why;
  }
  return registry.registerChain(table);
}

// Registers each chain of a root [count][chain pointers].
void StackMapRegistry::registerRoot(Addr root) {
  if (root == 0 || root == 0xffffffffu) return;
  uint32_t n = loadWord(root);
  for (uint32_t i = 0; i < n; ++i) registerChain(loadWord(root + 4 + 4 * i));
}

// Drops the tables whose records lie in [start, end).
void StackMapRegistry::unregisterRange(Addr start, Addr end) {
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                               [&](Addr t) { return t >= start && t < end; }),
                tables_.end());
  cachedRa_ = 0;
  cachedCount_ = -1;
}

// Forgets every table.
void StackMapRegistry::clear() {
  tables_.clear();
  cachedRa_ = 0;
  cachedCount_ = -1;
}

// The table whose code range holds the call site of ra (the call instruction lies before ra,
// so a return address equal to a table's end still belongs to that table).
Addr StackMapRegistry::tableFor(Addr ra) const {
  // Tables written on the device start at their first return address, so ra itself (not
  // ra - 1) is compared; a return address right at a table's end still belongs to it.
  auto it = std::upper_bound(tables_.begin(), tables_.end(), ra,
                             [](Addr p, Addr t) { return p < rec(t).codeStart; });
  if (it == tables_.begin()) return 0;
  Addr t = *(it - 1);
  if (ra - rec(t).codeStart > rec(t).codeSize) return 0;
  return t;
}

// Decodes the map of the call site ra into the buffer with continuation flags.
int32_t StackMapRegistry::decode(Addr ra) {
  if (ra == cachedRa_ && cachedCount_ >= 0) return cachedCount_;
  std::fill(buffer_.begin(), buffer_.begin() + std::min<size_t>(reach_, buffer_.size()), 0u);
  reach_ = 0;
  cachedRa_ = ra;
  cachedCount_ = -1;
  Addr t = tableFor(ra);
  if (t == 0 || ((ra - rec(t).codeStart) & 3) != 0) return -1;
  uint32_t off = (ra - rec(t).codeStart) / 4;
  // The greatest entry not above the call site: an entry also covers the call sites after it
  // up to the next entry (the writer drops an entry whose map equals the previous one).
  uint32_t lo = 0, hi = rec(t).entryCount;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if ((entryAt(t, mid) & smentry::kOffsetMask) <= off) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return -1;
  int32_t n = decodeStackMapEntry(t, lo - 1, buffer_.data(),
                                  static_cast<uint32_t>(buffer_.size()));
  if (n < 0) {
    reach_ = static_cast<uint32_t>(buffer_.size());
    return -1;
  }
  for (int32_t w = 0; w + 1 < n; ++w) buffer_[w] |= smentry::kContinue;
  reach_ = static_cast<uint32_t>(n);
  cachedCount_ = n;
  return n;
}

// findStackMap: one word of the decoded map.
uint32_t StackMapRegistry::findStackMap(Addr ra, uint32_t wordIndex, bool* found) {
  int32_t n = decode(ra);
  *found = n >= 0;
  if (n < 0 || wordIndex >= static_cast<uint32_t>(n)) return 0;
  return buffer_[wordIndex];
}

}  // namespace zelk
