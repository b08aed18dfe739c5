// The platform layer's one UTF-16 to UTF-8 encoder, which every native that hands text to
// Linux, to a store or to a test's description uses: surrogate pairs, unpaired surrogates and
// the two forms of U+0000.
#include "wce/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both strings carry their length, so text and expected bytes may contain U+0000.
struct EncodeCase {
  std::u16string text;
  wce::NulForm nul;
  std::string bytes;
  const char* what;
};

TEST(Utf8Encoder, TableOfUnits) {
  // The rows go through the lengths at their limits, then the broken pairs, then U+0000. For the
  // pair D83D DE00 the code point is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes. A lone
  // surrogate becomes U+FFFD, the bytes EF BF BD, and the unit after it is still encoded.
  const EncodeCase cases[] = {
      {u"aZ~", wce::NulForm::kByte, "aZ~", "ASCII as itself"},
      {u"\u00e9\u07ff", wce::NulForm::kByte, "\xc3\xa9\xdf\xbf", "two-byte range"},
      {u"\u0800\uffff", wce::NulForm::kByte, "\xe0\xa0\x80\xef\xbf\xbf", "three-byte range"},
      {u"\U0001F600", wce::NulForm::kByte, "\xf0\x9f\x98\x80", "a pair is one code point"},
      {u"\U0010FFFF", wce::NulForm::kByte, "\xf4\x8f\xbf\xbf", "the last code point"},
      {std::u16string(1, 0xD83D) + u"x", wce::NulForm::kByte, "\xef\xbf\xbdx",
       "a high surrogate without its low one"},
      {std::u16string(1, 0xDE00) + u"x", wce::NulForm::kByte, "\xef\xbf\xbdx", "a lone low surrogate"},
      {std::u16string{0xDE00, 0xD83D}, wce::NulForm::kByte, "\xef\xbf\xbd\xef\xbf\xbd",
       "a pair in the wrong order is two lone surrogates"},
      {std::u16string(1, 0xD83D), wce::NulForm::kByte, "\xef\xbf\xbd", "a high surrogate at the end"},
      {std::u16string(u"a\0b", 3), wce::NulForm::kByte, std::string("a\0b", 3), "NUL as one byte"},
      {std::u16string(u"a\0b", 3), wce::NulForm::kTwoBytes, "a\xc0\x80" "b", "NUL kept in a C string"},
  };
  for (const EncodeCase& c : cases) {
    // The text already there must survive: the encoder appends and does not overwrite.
    std::string out = "<";
    wce::appendUtf8(&out, c.text.data(), c.text.size(), c.nul);
    EXPECT_EQ(out, "<" + c.bytes) << c.what;
  }
}

TEST(Utf8Encoder, CountBoundsThePairAndRoundTrips) {
  std::u16string pair = u"\U0001F600";
  // With a count of 1 the low surrogate lies outside the text, so the high one counts as unpaired.
  EXPECT_EQ(wce::toUtf8(pair.data(), 1), "\xef\xbf\xbd") << "a count that cuts the pair";
  // Mixes characters of one, two, three and four bytes.
  std::u16string mixed = u"Gr\u00fc\u00dfe \u20ac \U0001F600!";
  EXPECT_EQ(wce::fromUtf8(wce::toUtf8(mixed.data(), mixed.size())), mixed);
}

}  // namespace
