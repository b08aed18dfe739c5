// Stack maps of compiled code: the StackMapTable record, entry decoding, and the sorted list of
// registered tables through which the collector finds the reference map of a call site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "vmword.h"

namespace zelk {

// A StackMapTable record as laid out in the image and in code compiled on the device; the
// entries (one word per call site, sorted by return address) and then the maps area follow.
struct StackMapTableRecord {
  Addr codeStart;       // first code byte covered
  uint32_t nextOffset;  // byte offset from this record to the next of the chain, 0 for the last
  uint32_t codeSize;    // bytes of code covered
  uint32_t entryCount;
  uint32_t longestMap;  // words of the longest map
};

static_assert(offsetof(StackMapTableRecord, codeStart) == layout::SMT_CODE_START, "start");
static_assert(offsetof(StackMapTableRecord, nextOffset) == layout::SMT_NEXT_OFFSET, "next");
static_assert(offsetof(StackMapTableRecord, codeSize) == layout::SMT_CODE_SIZE, "size");
static_assert(offsetof(StackMapTableRecord, entryCount) == layout::SMT_ENTRY_COUNT, "count");
static_assert(offsetof(StackMapTableRecord, longestMap) == layout::SMT_LONGEST_MAP, "longest");
static_assert(sizeof(StackMapTableRecord) == layout::SMT_ENTRIES, "entries");

// Entry form.
namespace smentry {
constexpr uint32_t kOffsetMask = 0xfffff;    // bits 0-19: (return address - code start) / 4
constexpr uint32_t kInMapsArea = 1u << 20;   // map starts at word entry >> 21 of the maps area
constexpr uint32_t kDelta = 1u << 21;        // 5-bit delta (entry >> 21) & 0x1f at entry >> 26
constexpr uint32_t kInlineShift = 22;        // inline map: 10 bits at entry >> 22
constexpr uint32_t kContinue = 0x80000000u;  // map word continues in the next word
constexpr uint32_t kBitsPerWord = 31;
constexpr uint32_t kRegisterBits = 6;        // map bits 0-5: r4-r9; bit 6 + j: frame slot j
}  // namespace smentry

// Map bit position p of a decoded map (31 bits to a word).
inline bool mapBit(const uint32_t* words, uint32_t count, uint32_t p) {
  uint32_t w = p / smentry::kBitsPerWord;
  return w < count && ((words[w] >> (p % smentry::kBitsPerWord)) & 1) != 0;
}

// The registered stack-map tables, sorted by code start, with the decoding buffer and the
// cache of the last decoded call site.
class StackMapRegistry {
 public:
  // registerStackMaps: inserts every record of the chain starting at chain. A record whose
  // longest map is 0 or beyond kMaxLongestMap (the decoding buffer grows to it) refuses the
  // whole chain before anything is inserted: returns the reason, else nullptr.
  const char* registerChain(Addr chain);
  // Registers every chain of an image's stack-map root ([count][chain pointers]).
  void registerRoot(Addr root);
  // Removes every table whose record lies in [start, end) (a code image was released).
  void unregisterRange(Addr start, Addr end);
  // findStackMap: word index of the map of the call site whose return address is ra, bit 31
  // set when further words follow, 0 beyond the last word; sets *found false when ra lies in
  // no registered table.
  uint32_t findStackMap(Addr ra, uint32_t wordIndex, bool* found);
  // True when the return address ra lies in a registered table's code: compiled Java code.
  bool covers(Addr ra) const { return tableFor(ra) != 0; }
  // Decodes the map of the call site ra into the buffer; returns the word count, or -1 when ra
  // lies in no table or has no entry.
  int32_t decode(Addr ra);
  // The decoded map of the last call site asked.
  const uint32_t* buffer() const { return buffer_.data(); }
  // nextCodeImageNumber: numbers code images loaded on the device.
  uint32_t nextCodeImageNumber() { return ++imageCounter_; }
  // Number of registered tables.
  size_t tableCount() const { return tables_.size(); }
  // Forgets every table.
  void clear();

 private:
  // The table whose code range holds ra, or 0.
  Addr tableFor(Addr ra) const;
  std::vector<Addr> tables_;      // records sorted by code start
  std::vector<uint32_t> buffer_;  // decoded map words (continuation flags included)
  uint32_t reach_ = 0;            // words the previous map reached
  Addr cachedRa_ = 0;
  int32_t cachedCount_ = -1;
  uint32_t imageCounter_ = 0;
};

// The most words a decoded map may take: the largest frame a class file can declare (65535
// locals and 65535 stack slots) after the register bits, 31 bits to a word.
constexpr uint32_t kMaxLongestMap = (smentry::kRegisterBits + 2 * 65535 + smentry::kBitsPerWord - 1) /
                                    smentry::kBitsPerWord;

// Checks one StackMapTable record that came from outside the image (a code image file): the
// record with its entries and maps lies within [record, record + bytes), the entries are
// sorted and inside the covered code, the first entry is no delta, every map lies in the maps
// area and no decoded map exceeds the longest-map count. nullptr when sound, else the reason.
const char* checkStackMapTable(Addr record, uint32_t bytes);
// Checks a chain of records laid within [chain, chain + bytes), each as above, each next
// offset moving forward.
const char* checkStackMapChain(Addr chain, uint32_t bytes);

// Registers a table of a code image with the registry: with bytes > 0 the chain must first
// pass checkStackMapChain within [table, table + bytes) (a table read from a file); with 0 it
// is a table this run's compiler wrote, and only what registering takes from it is bounded.
// nullptr when registered, else the reason it was refused (nothing registered then).
const char* registerStackMapTable(StackMapRegistry& registry, Addr table, uint32_t bytes);

// Decodes the map of entry index i of the table record into out (cleared by the caller, at
// least longestMap words); returns the number of words used, or -1 on a malformed entry.
int32_t decodeStackMapEntry(Addr record, uint32_t i, uint32_t* out, uint32_t capacity);

}  // namespace zelk
