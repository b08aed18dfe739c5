// The code-page converters over the generated tables: single-byte code pages by table or by
// an arithmetic rule, double-byte code pages by row/column tables for decoding and by range
// records with presence bitmaps for encoding (no 64K-entry table per code page).
#include "codepage.h"

#include "codepage_tables.h"

namespace zelk::codepage {

namespace {

constexpr uint16_t kReplacement = 0xFFFD;
constexpr uint8_t kUnmappable = '?';

// The shape of one double-byte code page.
struct DoubleByte {
  const uint16_t* decode;
  const RangeRecord* ranges;
  uint32_t rangeCount;
  const uint16_t* codes;
  uint32_t codeCount;
  uint8_t firstLead, lastLead;
  int32_t columns;
};

/// The table of a single-byte key, or null for a key decoded by rule (or unknown).
const uint16_t* singleByteTable(int32_t key) {
  for (int i = 0; i < 9; ++i) {
    if (kSingleByteKeys[i] == key) return kSingleByteTables[i];
  }
  return nullptr;
}

/// True for the single-byte keys decoded by an arithmetic rule.
bool isRuleKey(int32_t key) {
  return key == 28595 || key == 28598 || key == 28599 || key == 28605 || key == 874;
}

/// The character of byte b (0xA1-0xFF) under a rule key.
uint16_t ruleDecode(int32_t key, uint32_t b) {
  switch (key) {
    case 28595:
      if (b == 0xAD) return 0x00AD;
      if (b == 0xF0) return 0x2116;
      if (b == 0xFD) return 0x00A7;
      return static_cast<uint16_t>(b + 0x360);
    case 28598:
      if (b >= 0xA2 && b <= 0xBE) {
        if (b == 0xAA) return 0x00D7;
        if (b == 0xAF) return 0x203E;
        if (b == 0xBA) return 0x00F7;
        return static_cast<uint16_t>(b);
      }
      if (b == 0xDF) return 0x2017;
      if (b >= 0xE0 && b <= 0xFA) return static_cast<uint16_t>(b + 0x4F0);
      return kReplacement;
    case 28599:
      switch (b) {
        case 0xD0: return 0x011E;
        case 0xDD: return 0x0130;
        case 0xDE: return 0x015E;
        case 0xF0: return 0x011F;
        case 0xFD: return 0x0131;
        case 0xFE: return 0x015F;
        default: return static_cast<uint16_t>(b);
      }
    case 28605:
      switch (b) {
        case 0xA4: return 0x20AC;
        case 0xA6: return 0x0160;
        case 0xA8: return 0x0161;
        case 0xB4: return 0x017D;
        case 0xB8: return 0x017E;
        case 0xBC: return 0x0152;
        case 0xBD: return 0x0153;
        case 0xBE: return 0x0178;
        default: return static_cast<uint16_t>(b);
      }
    default:  // 874
      if ((b >= 0xA1 && b <= 0xDA) || (b >= 0xDF && b <= 0xFB)) return static_cast<uint16_t>(b + 0xD60);
      return kReplacement;
  }
}

/// The character of one byte under a single-byte key (table null: a rule key).
uint16_t singleDecode(int32_t key, const uint16_t* table, uint32_t b) {
  if (b < 0x80 || b == 0xA0) return static_cast<uint16_t>(b);
  if (b < 0xA0) return kReplacement;
  return table != nullptr ? table[b - 0xA1] : ruleDecode(key, b);
}

/// The byte of one char under a single-byte key, or '?' when no byte decodes to it.
uint8_t singleEncode(int32_t key, const uint16_t* table, uint32_t c) {
  if (c < 0x80 || c == 0xA0) return static_cast<uint8_t>(c);
  if (c == kReplacement) return kUnmappable;  // the mark of unassigned bytes, never a mapping
  if (key == 874 && c >= 0x0E01 && c <= 0x0E5B) return static_cast<uint8_t>(c - 0xD60);
  for (uint32_t b = 0xA1; b <= 0xFF; ++b) {
    if (singleDecode(key, table, b) == c) return static_cast<uint8_t>(b);
  }
  return kUnmappable;
}

/// The double-byte shape of a key, or null.
const DoubleByte* doubleByte(int32_t key) {
  static const DoubleByte gb = {kGb2312Decode, kGb2312Ranges, kGb2312RangeCount, kGb2312Codes,
                                kGb2312CodeCount, 0xA1, 0xF7, 94};
  static const DoubleByte big5 = {kBig5Decode, kBig5Ranges, kBig5RangeCount, kBig5Codes,
                                  kBig5CodeCount, 0xA1, 0xF9, 157};
  if (key == kCodePageGb2312) return &gb;
  if (key == kCodePageBig5) return &big5;
  return nullptr;
}

/// The column of a trail byte, or -1 when it is no trail of the key.
int32_t trailColumn(int32_t key, uint32_t t) {
  if (key == kCodePageGb2312) return t >= 0xA1 && t <= 0xFE ? static_cast<int32_t>(t - 0xA1) : -1;
  if (t >= 0x40 && t <= 0x7E) return static_cast<int32_t>(t - 0x40);
  if (t >= 0xA1 && t <= 0xFE) return static_cast<int32_t>(t - 0xA1 + 63);
  return -1;
}

/// The cell of (lead, column): GB 2312 has no rows for the leads 0xAA-0xAF.
uint16_t cell(int32_t key, const DoubleByte& d, uint32_t lead, int32_t column) {
  uint32_t row = lead - d.firstLead;
  if (key == kCodePageGb2312) {
    if (lead >= 0xAA && lead <= 0xAF) return kReplacement;
    if (lead >= 0xB0) row -= 6;
  }
  return d.decode[row * static_cast<uint32_t>(d.columns) + static_cast<uint32_t>(column)];
}

/// The two-byte code of c (lead in the high half), or 0 when it has none.
uint16_t findCode(const DoubleByte& d, uint32_t c) {
  uint32_t lo = 0, hi = d.rangeCount;
  while (lo < hi) {  // the first record whose base lies above c
    uint32_t mid = (lo + hi) / 2;
    if (d.ranges[mid].base <= c) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return 0;
  const RangeRecord& r = d.ranges[lo - 1];
  uint32_t bit = c - r.base;
  if (bit >= 32 || (r.present & (1u << bit)) == 0) return 0;
  uint32_t index = r.firstIndex + static_cast<uint32_t>(__builtin_popcount(r.present & ((1u << bit) - 1)));
  return index < d.codeCount ? d.codes[index] : 0;
}

}  // namespace

}  // namespace zelk::codepage

using namespace zelk::codepage;

extern "C" int32_t codepage_isKnown(int32_t key) {
  return singleByteTable(key) != nullptr || isRuleKey(key) || doubleByte(key) != nullptr ? 1 : 0;
}

extern "C" int32_t codepage_decode(int32_t key, const uint8_t* src, int32_t len, uint16_t* dst,
                                   int32_t room, int32_t* consumed) {
  if (consumed) *consumed = 0;
  if (!codepage_isKnown(key) || len <= 0 || room <= 0) return 0;
  const DoubleByte* d = doubleByte(key);
  if (d == nullptr) {
    const uint16_t* table = singleByteTable(key);
    int32_t n = len < room ? len : room;
    for (int32_t i = 0; i < n; ++i) dst[i] = singleDecode(key, table, src[i]);
    if (consumed) *consumed = n;
    return n;
  }
  int32_t in = 0, out = 0;
  while (in < len && out < room) {
    uint32_t b = src[in];
    if (b < 0x80) {
      dst[out++] = static_cast<uint16_t>(b);
      in += 1;
    } else if (b >= d->firstLead && b <= d->lastLead) {
      if (in + 1 == len) break;  // the trail may come with the next bytes
      int32_t column = trailColumn(key, src[in + 1]);
      if (column >= 0) {
        dst[out++] = cell(key, *d, b, column);
        in += 2;
      } else {
        dst[out++] = 0xFFFD;
        in += 1;
      }
    } else {
      dst[out++] = 0xFFFD;
      in += 1;
    }
  }
  if (consumed) *consumed = in;
  return out;
}

extern "C" int32_t codepage_encode(int32_t key, const uint16_t* src, int32_t len, uint8_t* dst,
                                   int32_t room) {
  if (!codepage_isKnown(key) || len <= 0 || room <= 0) return 0;
  const DoubleByte* d = doubleByte(key);
  if (d == nullptr) {
    const uint16_t* table = singleByteTable(key);
    int32_t n = len < room ? len : room;
    for (int32_t i = 0; i < n; ++i) dst[i] = singleEncode(key, table, src[i]);
    return n;
  }
  int32_t out = 0;
  for (int32_t i = 0; i < len; ++i) {
    uint32_t c = src[i];
    uint16_t code = c < 0x80 ? 0 : findCode(*d, c);
    int32_t size = code != 0 ? 2 : 1;
    if (out + size > room) break;
    if (code != 0) {
      dst[out++] = static_cast<uint8_t>(code >> 8);
      dst[out++] = static_cast<uint8_t>(code);
    } else {
      dst[out++] = c < 0x80 ? static_cast<uint8_t>(c) : '?';
    }
  }
  return out;
}
