// The code-page converters against the host codecs' expectations (every byte, cell and
// character of every code page), and the edges of the native routines: split double-byte
// sequences, room limits, unknown keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codepage.h"

namespace {

// A big-endian reader over the expectations file.
class Expect {
 public:
  // A file that cannot be opened and an empty file end the same way: data_ stays empty and ok() is
  // false, so the test has to check ok() before it reads.
  explicit Expect(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) data_.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  bool ok() const { return !data_.empty(); }
  bool more() const { return at_ < data_.size(); }
  // Past the end this returns 0 and leaves at_ alone, so no read leaves data_, however large a
  // count taken from the file is.
  uint32_t u8() { return at_ < data_.size() ? data_[at_++] : 0; }
  // The high byte is read in a statement of its own because C++ does not fix the order in which
  // the operands of | are evaluated. The bytes 4E 00 give 0x4E00; u32 joins two such halves in the
  // same way.
  uint32_t u16() { uint32_t h = u8(); return (h << 8) | u8(); }
  uint32_t u32() { uint32_t h = u16(); return (h << 16) | u16(); }
  std::string utf() {
    uint32_t n = u16();
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s.push_back(static_cast<char>(u8()));
    return s;
  }

 private:
  std::vector<uint8_t> data_;
  size_t at_ = 0;
};

// Decodes all of bytes with the key (room for every byte).
std::vector<uint16_t> decodeAll(int32_t key, const std::vector<uint8_t>& bytes, int32_t* consumed) {
  // The extra element keeps the room above zero even for empty input.
  std::vector<uint16_t> out(bytes.size() + 1);
  int32_t n = codepage_decode(key, bytes.data(), static_cast<int32_t>(bytes.size()), out.data(),
                              static_cast<int32_t>(out.size()), consumed);
  out.resize(static_cast<size_t>(n));
  return out;
}

// Encodes all of chars with the key (room for two bytes each).
std::vector<uint8_t> encodeAll(int32_t key, const std::vector<uint16_t>& chars) {
  std::vector<uint8_t> out(2 * chars.size() + 1);
  int32_t n = codepage_encode(key, chars.data(), static_cast<int32_t>(chars.size()), out.data(),
                              static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// The expectations are one sequential stream: a magic number, a count, then for each code page its
// name, key, kind and lists. Nothing marks where a list ends except its count, so every field must
// be read in exactly this order, or all later values shift.
TEST(CodePage, EveryCodePageMatchesTheHostCodecs) {
  Expect e(ZELK_CODEPAGE_EXPECT);
  ASSERT_TRUE(e.ok()) << ZELK_CODEPAGE_EXPECT;
  ASSERT_EQ(e.u32(), 0x43504558u);  // "CPEX"
  uint32_t count = e.u32();
  ASSERT_EQ(count, 16u);
  // Every 16-bit value, surrogates included, in ascending order, so that a character is also its
  // own index.
  std::vector<uint16_t> every(0x10000);
  for (uint32_t c = 0; c < 0x10000; ++c) every[c] = static_cast<uint16_t>(c);
  for (uint32_t k = 0; k < count; ++k) {
    std::string name = e.utf();
    int32_t key = static_cast<int32_t>(e.u32());
    uint32_t kind = e.u8();
    SCOPED_TRACE(name);
    ASSERT_EQ(codepage_isKnown(key), 1);
    // A character that the file does not list is expected as '?', except ASCII, which maps to
    // itself. The pairs read for a single-byte page then overwrite their own entries.
    std::vector<uint8_t> wantEncoded(0x10000, '?');
    for (uint32_t c = 0; c < 0x80; ++c) wantEncoded[c] = static_cast<uint8_t>(c);
    std::vector<uint8_t> encoded = encodeAll(key, every);
    if (kind == 1) {
      std::vector<uint8_t> bytes(256);
      for (uint32_t b = 0; b < 256; ++b) bytes[b] = static_cast<uint8_t>(b);
      int32_t consumed = 0;
      std::vector<uint16_t> decoded = decodeAll(key, bytes, &consumed);
      // This check is fatal because the loop below indexes decoded up to 255.
      ASSERT_EQ(decoded.size(), 256u);
      EXPECT_EQ(consumed, 256);
      // The expected value is read inside a check that does not end the test, so a mismatch still
      // consumes its two bytes and the reader stays aligned.
      for (uint32_t b = 0; b < 256; ++b) EXPECT_EQ(decoded[b], e.u16()) << "byte " << b;
      uint32_t pairs = e.u32();
      for (uint32_t i = 0; i < pairs; ++i) {
        uint32_t c = e.u16();
        wantEncoded[c] = static_cast<uint8_t>(e.u8());
      }
      ASSERT_EQ(encoded.size(), 0x10000u);
      for (uint32_t c = 0; c < 0x10000; ++c) EXPECT_EQ(encoded[c], wantEncoded[c]) << "char " << c;
      continue;
    }
    uint32_t cells = e.u32();
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> want;
    // All cells are joined into one long input, lead byte first: the code 0xD2BB adds D2, then BB.
    // The result must have one character for each cell, so a pair split wrongly shows up as a
    // difference in the whole sequence.
    for (uint32_t i = 0; i < cells; ++i) {
      uint32_t code = e.u16();
      bytes.push_back(static_cast<uint8_t>(code >> 8));
      bytes.push_back(static_cast<uint8_t>(code));
      want.push_back(static_cast<uint16_t>(e.u16()));
    }
    int32_t consumed = 0;
    EXPECT_EQ(decodeAll(key, bytes, &consumed), want);
    EXPECT_EQ(consumed, static_cast<int32_t>(bytes.size()));
    uint32_t codes = e.u32();
    std::vector<uint8_t> wantStream;
    // Zero stands for "no double-byte code". U+0000 therefore takes the single-byte branch below
    // and adds wantEncoded[0], which is 0.
    std::vector<uint16_t> codeOf(0x10000, 0);
    for (uint32_t i = 0; i < codes; ++i) {
      uint32_t c = e.u16();
      codeOf[c] = static_cast<uint16_t>(e.u16());
    }
    // Output lengths differ here, so the result cannot be indexed by character. The expected
    // stream is built in character order instead: for GB 2312, 'a' adds 61 and U+4E00 adds D2 BB.
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (codeOf[c] != 0) {
        wantStream.push_back(static_cast<uint8_t>(codeOf[c] >> 8));
        wantStream.push_back(static_cast<uint8_t>(codeOf[c]));
      } else {
        wantStream.push_back(wantEncoded[c]);
      }
    }
    EXPECT_EQ(encoded, wantStream);
  }
  // Bytes left over would mean that the file and the reads above disagree on the layout.
  EXPECT_FALSE(e.more());
}

struct DecodeCase {
  int32_t key;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> chars;
  int32_t consumed;
};

// Two kinds of bad input differ in how many bytes they use. A well-formed pair without a cell, AA
// A1, gives one U+FFFD for both bytes. A byte that cannot start a pair, or a lead followed by no
// valid trail, gives one U+FFFD for itself, and the next byte is read afresh. In Big5, 7F falls
// between the two trail ranges and FA lies above the last lead, F9.
TEST(CodePage, DoubleByteEdges) {
  const DecodeCase cases[] = {
      {kCodePageGb2312, {0xD2, 0xBB}, {0x4E00}, 2},
      {kCodePageGb2312, {0xD2}, {}, 0},                        // a lead waits for its trail
      {kCodePageGb2312, {'a', 0xD2}, {'a'}, 1},
      {kCodePageGb2312, {0xAA, 0xA1}, {0xFFFD}, 2},            // rows 0xAA-0xAF have no cells
      {kCodePageGb2312, {0xD2, 0x41}, {0xFFFD, 'A'}, 2},       // not a trail: the lead alone
      {kCodePageGb2312, {0xFF, 0x80, 'z'}, {0xFFFD, 0xFFFD, 'z'}, 3},
      {kCodePageBig5, {0xA4, 0x40}, {0x4E00}, 2},
      {kCodePageBig5, {0xA4, 0x7F}, {0xFFFD, 0x7F}, 2},
      {kCodePageBig5, {0xFA, 0x40}, {0xFFFD, 0x40}, 2},
  };
  for (const DecodeCase& c : cases) {
    // No case expects -1, so a decoder that never stores the count fails.
    int32_t consumed = -1;
    EXPECT_EQ(decodeAll(c.key, c.bytes, &consumed), c.chars);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(CodePage, EncodingStopsWhereTheNextCharDoesNotFit) {
  const uint16_t text[] = {'a', 0x4E00, 'b'};
  // The whole text needs three bytes, 61 D2 BB; the fourth holds a marker that must survive the
  // call with room for three.
  uint8_t out[4] = {0, 0, 0, 0xEE};
  EXPECT_EQ(codepage_encode(kCodePageGb2312, text, 3, out, 2), 1);  // 'a', then no room for D2 BB
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(codepage_encode(kCodePageGb2312, text, 3, out, 3), 3);
  EXPECT_EQ(out[1], 0xD2);
  EXPECT_EQ(out[2], 0xBB);
  EXPECT_EQ(out[3], 0xEE);
  const uint16_t others[] = {0x00C0, 0x20AC};  // U+00E9 has a code (A8 A6) in the host table
  EXPECT_EQ(codepage_encode(kCodePageGb2312, others, 1, out, 4), 1);
  EXPECT_EQ(out[0], '?');
  EXPECT_EQ(codepage_encode(28605, others + 1, 1, out, 4), 1);
  EXPECT_EQ(out[0], 0xA4);
  const uint16_t replacement = 0xFFFD;  // never the byte of an unassigned position
  EXPECT_EQ(codepage_encode(28598, &replacement, 1, out, 4), 1);
  EXPECT_EQ(out[0], '?');
}

TEST(CodePage, DecodingRespectsTheRoom) {
  const uint8_t bytes[] = {0xD2, 0xBB, 0xD2, 0xBB, 'x'};
  uint16_t out[3] = {0, 0, 0x1234};
  int32_t consumed = 0;
  // Two characters fill the room after four bytes, so 'x' stays unread and the count tells a
  // caller where to resume. The third element is a marker beyond the room.
  EXPECT_EQ(codepage_decode(kCodePageGb2312, bytes, 5, out, 2, &consumed), 2);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(out[2], 0x1234);
  // With a single-byte page the same input uses one byte for each character.
  EXPECT_EQ(codepage_decode(28592, bytes, 5, out, 1, &consumed), 1);
  EXPECT_EQ(consumed, 1);
}

TEST(CodePage, UnknownKeysConvertNothing) {
  const uint8_t bytes[] = {'a'};
  const uint16_t chars[] = {'a'};
  uint16_t out[1];
  uint8_t outBytes[1];
  // Starts at a value other than 0 to show that an unknown key still stores a count.
  int32_t consumed = 7;
  for (int32_t key : {0, 28591, 65001, -1}) {
    EXPECT_EQ(codepage_isKnown(key), 0);
    EXPECT_EQ(codepage_decode(key, bytes, 1, out, 1, &consumed), 0);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(codepage_encode(key, chars, 1, outBytes, 1), 0);
  }
}

}  // namespace
