// The read-only tables of the code-page converters. They are generated at build time from
// the host's codecs (gen_codepage_tables.py), never typed by hand.
#pragma once

#include <cstdint>

namespace zelk::codepage {

// An encode range: the characters base..base + 31 whose bits are set have codes, the first
// of them at codes[firstIndex], the rest following in character order.
struct RangeRecord {
  uint16_t base;
  uint16_t firstIndex;
  uint32_t present;
};
static_assert(sizeof(RangeRecord) == 8, "a range record is 8 bytes");

// Single-byte tables: entry i is the character of byte 0xA1 + i (U+FFFD unassigned).
extern const int32_t kSingleByteKeys[9];
extern const uint16_t kSingleByteTables[9][96];

// GB 2312 (EUC-CN): rows are the lead bytes 0xA1-0xA9 and 0xB0-0xF7, columns 0xA1-0xFE.
extern const uint16_t kGb2312Decode[81 * 94];
extern const RangeRecord kGb2312Ranges[];
extern const uint32_t kGb2312RangeCount;
extern const uint16_t kGb2312Codes[];
extern const uint32_t kGb2312CodeCount;

// Big5 (code page 950): rows are the lead bytes 0xA1-0xF9, columns the trail bytes
// 0x40-0x7E, then 0xA1-0xFE.
extern const uint16_t kBig5Decode[89 * 157];
extern const RangeRecord kBig5Ranges[];
extern const uint32_t kBig5RangeCount;
extern const uint16_t kBig5Codes[];
extern const uint32_t kBig5CodeCount;

}  // namespace zelk::codepage
