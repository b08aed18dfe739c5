// NameTable: the method-name, field-name and signature tables. Each has an image part (built
// by the image builder: [shift][one pointer per bucket], each bucket a run of entries ended by
// a 0 byte) and a dynamic part of 128 blocks for names added on the device. An entry is the
// length in base 128, most significant group first, the last group with bit 7 set, then the
// bytes. Names hash as h = h * 31 + b over the bytes taken unsigned.
#pragma once

#include <cstdint>
#include <vector>

#include "vmword.h"

namespace zelk {

// Shape of one name table: key shift and bucket mask.
struct NameTableShape {
  uint32_t shift;       // key = (bucket << shift) | position
  uint32_t bucketMask;  // bucket = h & mask
};
constexpr NameTableShape kMethodNameShape{3, 0xfff};
constexpr NameTableShape kFieldNameShape{3, 0xfff};
constexpr NameTableShape kSignatureShape{4, 0x7ff};

// Key bit of names in the dynamic part.
constexpr uint16_t kDynamicKeyBit = 0x8000;
// Number of dynamic blocks; blocks 0x70-0x7f are never used.
constexpr uint32_t kDynamicBlocks = 128;

// The hash of a name: h = h * 31 + b over its bytes (unsigned), from 0.
uint32_t nameHash(const uint8_t* bytes, uint32_t length);
// The dynamic block of a hash: h & 0x7f, shifting h right while that lies in 0x70..0x7f.
uint32_t dynamicBlockFor(uint32_t h);
// Writes the base-128 length of an entry into out (at most 5 bytes); returns the byte count.
uint32_t encodeNameLength(uint32_t length, uint8_t* out);
// Reads a base-128 length at p; *used receives the bytes read. A 0 byte gives length 0 with
// *used 0 (the end of a bucket).
uint32_t decodeNameLength(const uint8_t* p, uint32_t* used);

// One name table.
class NameTable {
 public:
  // Builds the table over an image table ([shift][pointers]); imageTable 0 gives an empty
  // image part.
  void init(Addr imageTable, NameTableShape shape);
  // intern: the key of the name, added to the dynamic part when missing and add is true;
  // 0 for a missing name without add, or when the dynamic block is full (255 names).
  uint16_t intern(const uint8_t* bytes, uint32_t length, bool add);
  // getBytes: copies the name of key into out (capacity bytes); returns its length or -1 for
  // an unknown key (or a name longer than capacity).
  int32_t getBytes(uint16_t key, uint8_t* out, uint32_t capacity) const;
  // clearDynamic: forgets every name added on the device.
  void clearDynamic();
  // The shape.
  NameTableShape shape() const { return shape_; }

 private:
  // Searches an entry run ended by a 0 byte; the 1-based position or 0.
  static uint32_t findIn(const uint8_t* run, const uint8_t* bytes, uint32_t length);
  // The start of entry k (1-based) of a run, or nullptr.
  static const uint8_t* entryAt(const uint8_t* run, uint32_t k);

  Addr image_ = 0;
  NameTableShape shape_{3, 0xfff};
  std::vector<uint8_t> blocks_[kDynamicBlocks];
};

}  // namespace zelk
