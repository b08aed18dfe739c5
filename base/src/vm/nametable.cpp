// NameTable lookups and additions over the image part and the dynamic blocks.
#include "nametable.h"

#include <cstring>

namespace zelk {

namespace {
constexpr uint32_t kFirstBlockSize = 16;
constexpr uint32_t kMaxDynamicPosition = 255;
constexpr uint32_t kReservedBlocksLow = 0x70;
}  // namespace

// h = h * 31 + b over unsigned bytes.
uint32_t nameHash(const uint8_t* bytes, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = h * 31 + bytes[i];
  return h;
}

// Blocks 0x70..0x7f are skipped by shifting the hash.
uint32_t dynamicBlockFor(uint32_t h) {
  uint32_t b = h & 0x7f;
  while (b >= kReservedBlocksLow) {
    h >>= 1;
    b = h & 0x7f;
  }
  return b;
}

// Base 128, most significant group first, bit 7 on the last group.
uint32_t encodeNameLength(uint32_t length, uint8_t* out) {
  uint8_t groups[5];
  uint32_t n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(length & 0x7f);
    length >>= 7;
  } while (length != 0);
  for (uint32_t i = 0; i < n; ++i) out[i] = groups[n - 1 - i];
  out[n - 1] |= 0x80;
  return n;
}

// Reads groups until one with bit 7 set.
uint32_t decodeNameLength(const uint8_t* p, uint32_t* used) {
  if (p[0] == 0) {
    *used = 0;
    return 0;
  }
  uint32_t v = 0, i = 0;
  for (;;) {
    uint8_t b = p[i++];
    v = (v << 7) | (b & 0x7f);
    if ((b & 0x80) != 0 || i == 5) break;
  }
  *used = i;
  return v;
}

// Binds the image part.
void NameTable::init(Addr imageTable, NameTableShape shape) {
  image_ = imageTable;
  shape_ = shape;
  if (imageTable != 0) shape_.shift = loadWord(imageTable);
  clearDynamic();
}

// Forgets the dynamic part.
void NameTable::clearDynamic() {
  for (auto& b : blocks_) b.clear();
}

// Linear search of a run of entries.
uint32_t NameTable::findIn(const uint8_t* run, const uint8_t* bytes, uint32_t length) {
  uint32_t k = 1;
  for (const uint8_t* p = run;; ++k) {
    uint32_t used = 0;
    uint32_t n = decodeNameLength(p, &used);
    if (used == 0) return 0;
    p += used;
    if (n == length && std::memcmp(p, bytes, length) == 0) return k;
    p += n;
  }
}

// Walks to entry k of a run.
const uint8_t* NameTable::entryAt(const uint8_t* run, uint32_t k) {
  const uint8_t* p = run;
  for (uint32_t i = 1;; ++i) {
    uint32_t used = 0;
    uint32_t n = decodeNameLength(p, &used);
    if (used == 0) return nullptr;
    if (i == k) return p;
    p += used + n;
  }
}

// Image part first, then the dynamic block; adds at the block's end.
uint16_t NameTable::intern(const uint8_t* bytes, uint32_t length, bool add) {
  uint32_t h = nameHash(bytes, length);
  if (image_ != 0) {
    uint32_t bucket = h & shape_.bucketMask;
    Addr run = loadWord(image_ + 4 + 4 * bucket);
    uint32_t k = run == 0 ? 0 : findIn(ptr<uint8_t>(run), bytes, length);
    if (k != 0 && k < (1u << shape_.shift)) return static_cast<uint16_t>((bucket << shape_.shift) | k);
  }
  uint32_t blk = dynamicBlockFor(h);
  std::vector<uint8_t>& b = blocks_[blk];
  uint32_t k = b.empty() ? 0 : findIn(b.data(), bytes, length);
  if (k != 0) return static_cast<uint16_t>(kDynamicKeyBit | (blk << 8) | k);
  if (!add) return 0;
  // Count entries and find the terminator.
  uint32_t count = 0, end = 0;
  if (!b.empty()) {
    for (const uint8_t* p = b.data();;) {
      uint32_t used = 0;
      uint32_t n = decodeNameLength(p, &used);
      if (used == 0) break;
      ++count;
      p += used + n;
      end = static_cast<uint32_t>(p - b.data());
    }
  }
  if (count >= kMaxDynamicPosition) return 0;
  uint8_t len[5];
  uint32_t lenBytes = encodeNameLength(length, len);
  uint32_t need = end + lenBytes + length + 1;
  uint32_t cap = b.empty() ? kFirstBlockSize : static_cast<uint32_t>(b.size());
  while (cap < need) cap *= 2;
  b.resize(cap, 0);
  std::memcpy(b.data() + end, len, lenBytes);
  std::memcpy(b.data() + end + lenBytes, bytes, length);
  b[end + lenBytes + length] = 0;
  return static_cast<uint16_t>(kDynamicKeyBit | (blk << 8) | (count + 1));
}

// Copies the name of a key.
int32_t NameTable::getBytes(uint16_t key, uint8_t* out, uint32_t capacity) const {
  const uint8_t* e = nullptr;
  if ((key & kDynamicKeyBit) != 0) {
    uint32_t blk = (key >> 8) & 0x7f;
    uint32_t k = key & 0xff;
    if (k == 0 || blocks_[blk].empty()) return -1;
    e = entryAt(blocks_[blk].data(), k);
  } else {
    if (image_ == 0) return -1;
    uint32_t k = key & ((1u << shape_.shift) - 1);
    uint32_t bucket = key >> shape_.shift;
    if (k == 0 || bucket > shape_.bucketMask) return -1;
    Addr run = loadWord(image_ + 4 + 4 * bucket);
    if (run == 0) return -1;
    e = entryAt(ptr<uint8_t>(run), k);
  }
  if (e == nullptr) return -1;
  uint32_t used = 0;
  uint32_t n = decodeNameLength(e, &used);
  if (n > capacity) return -1;
  std::memcpy(out, e + used, n);
  return static_cast<int32_t>(n);
}

}  // namespace zelk
