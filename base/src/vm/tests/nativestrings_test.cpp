// The native bridge's text conversions: modified UTF-8 both ways and 8-bit output, with the
// buffer-size rules natives rely on.
#include "nativestrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the conversions between UTF-16 units and modified UTF-8 or 8-bit text by comparing
// results with literal strings and return values. Decoding goes through one helper that counts the
// units first, sizes its output from that count, decodes, and keeps just as many units as the
// decoder reports. The encoders are called directly on small stack buffers, mostly prefilled so
// that untouched bytes can be told from written ones. Their results count the closing NUL, and -1
// reports text that did not fit.
std::u16string decode(const std::string& bytes, bool slash = false) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  int32_t n = static_cast<int32_t>(bytes.size());
  // The spare element keeps the vector non-empty when the count is zero, as for a lone c3 byte.
  std::vector<uint16_t> out(zelk::countModifiedUtf8(b, n) + 1);
  int32_t count = zelk::decodeModifiedUtf8(b, n, out.data(), slash);
  return std::u16string(out.begin(), out.begin() + count);
}

TEST(ModifiedUtf8, DecodesOneTwoAndThreeByteSequences) {
  EXPECT_EQ(decode("abc"), u"abc");
  EXPECT_EQ(decode("\xc3\xa9"), u"\u00e9");
  EXPECT_EQ(decode("\xc0\x80"), std::u16string(1, u'\0')) << "the two-byte form of NUL";
  EXPECT_EQ(decode("\xe2\x82\xac!"), u"\u20ac!");
  EXPECT_EQ(decode("java/lang/Object", true), u"java.lang.Object");
  EXPECT_EQ(decode("a\xe2\x82"), u"a") << "a sequence cut off by the end is dropped";
  EXPECT_EQ(decode("\xc3"), u"");
}

TEST(ModifiedUtf8, DecodesThePlatformsFourByteSequencesAsSurrogatePairs) {
  // U+1F600 arrives from Linux (file names, settings) as plain UTF-8.
  EXPECT_EQ(decode("a\xf0\x9f\x98\x80" "b"), u"a\U0001F600b");
  // This is the highest code point: 0x10FFFF - 0x10000 = 0xFFFFF, which splits into the pair DBFF
  // DFFF.
  EXPECT_EQ(decode("\xf4\x8f\xbf\xbf"), u"\U0010FFFF");
  // These bytes carry 0x1FFFFF. Such input still yields two units, as many as a surrogate pair
  // would take.
  EXPECT_EQ(decode("\xf7\xbf\xbf\xbf"), u"\uFFFD\uFFFD") << "beyond U+10FFFF";
  EXPECT_EQ(decode("\xf0\x80\x80\x80"), u"\uFFFD\uFFFD") << "an overlong form";
  EXPECT_EQ(decode("x\xf0\x9f\x98"), u"x") << "cut off by the end";
}

TEST(ModifiedUtf8, EncodesWithTheBufferRules) {
  const uint16_t e9[] = {0xe9};
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(zelk::encodeModifiedUtf8(e9, 1, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer), "\xc3\xa9");
  std::memset(buffer, 'x', sizeof buffer);
  // Two bytes would hold the character but not its NUL, so the character is left out whole rather
  // than split.
  EXPECT_EQ(zelk::encodeModifiedUtf8(e9, 1, buffer, 2), -1);
  EXPECT_EQ(buffer[0], 0) << "a NUL where the text stopped";
  EXPECT_EQ(buffer[1], 'x') << "nothing beyond the buffer's room";
  const uint16_t mixed[] = {'A', 0, 0x20ac};
  // A null buffer with no room only asks for the size: one byte for A, two for the zero, three for
  // U+20AC and one for the NUL.
  EXPECT_EQ(zelk::encodeModifiedUtf8(mixed, 3, nullptr, 0), 1 + 2 + 3 + 1);
  EXPECT_EQ(zelk::encodeModifiedUtf8(mixed, 3, buffer, 8), 7);
  EXPECT_EQ(std::memcmp(buffer, "A\xc0\x80\xe2\x82\xac", 7), 0);
}

TEST(ModifiedUtf8, EncodesEachCharacterAtItsBoundaries) {
  struct Case {
    uint16_t c;
    std::string bytes;
  };
  // The pairs 7f/80 and 7ff/800 straddle the points where the length grows. Zero takes two bytes,
  // so encoded text holds no zero byte before its end, and a lone surrogate such as d800 is
  // encoded like any other unit.
  const Case cases[] = {{'A', "A"},          {0, "\xc0\x80"},          {0x7f, "\x7f"},
                        {0x80, "\xc2\x80"}, {0x7ff, "\xdf\xbf"},       {0x800, "\xe0\xa0\x80"},
                        {0xd800, "\xed\xa0\x80"}, {0xffff, "\xef\xbf\xbf"}};
  for (const Case& k : cases) {
    char out[4] = {'x', 'x', 'x', 'x'};
    int32_t n = zelk::encodeModifiedUtf8Char(k.c, out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), k.bytes) << "U+" << std::hex << k.c;
    EXPECT_EQ(out[3], 'x') << "at most three bytes";
  }
}

TEST(Latin1, CopiesWhatFitsAndReplacesTheRest) {
  const uint16_t text[] = {'h', 0x100, 'l', 0, 'o'};
  char buffer[8];
  // Room for four leaves three characters and the NUL. Both 0x100, which exceeds 8 bits, and an
  // embedded zero become '?', so the zero cannot end the text early.
  EXPECT_EQ(zelk::encodeLatin1(text, 5, buffer, 4), -1);
  EXPECT_STREQ(buffer, "h?l");
  EXPECT_EQ(zelk::encodeLatin1(text, 5, buffer, 8), 6);
  EXPECT_STREQ(buffer, "h?l?o");
  EXPECT_EQ(zelk::encodeLatin1(text, 5, nullptr, 0), 6);
}

}  // namespace
