// The pure helpers of the items: the character filter, line-break forms, forced line breaks,
// the date conversions and the gauge arithmetic.
#include <gtest/gtest.h>

#include "nuitext.h"

namespace {

// Checks the items' text, date and gauge helpers against literal expected values, with no window
// or device font. The tests share no state and may run in any order. The line-break tests share
// two measuring functions with a fixed 10-pixel character, so each expected break can be counted
// by hand.
TEST(TextFilter, ConstraintsAcceptAndRefuseAsTabled) {
  struct Case {
    int32_t constraints;
    const char16_t* text;
    int32_t caret;
    char16_t ch;
    bool accepted;
  } cases[] = {
      {kConstraintNumeric, u"-5", 0, '3', false},  // a digit before the leading minus
      {kConstraintNumeric, u"-5", 2, '3', true},
      {kConstraintNumeric, u"", 0, '-', true},
      {kConstraintNumeric, u"5", 0, '-', true},
      {kConstraintNumeric, u"5", 1, '-', false},
      {kConstraintNumeric, u"-5", 0, '-', false},
      {kConstraintNumeric, u"5", 1, 'a', false},
      {kConstraintNumeric, u"5", 1, '.', false},
      {kConstraintNumeric, u"5", 1, '\b', true},  // control characters pass
      {kConstraintDecimal, u"1.5", 3, '.', false},
      {kConstraintDecimal, u"15", 1, '.', true},
      {kConstraintDecimal, u"-15", 0, '.', false},
      {kConstraintDecimal, u"", 0, '.', true},
      {kConstraintDecimal, u"1", 1, '-', false},
      {kConstraintDecimal, u"1", 0, '-', true},
      {kConstraintPhone, u"", 0, 'a', false},
      {kConstraintPhone, u"", 0, '+', true},
      {kConstraintPhone, u"", 0, '(', true},
      {kConstraintPhone, u"", 0, ')', true},
      {kConstraintPhone, u"", 0, '#', true},
      {kConstraintPhone, u"", 0, ' ', true},
      {kConstraintAny, u"", 0, 'a', true},
      {kConstraintUrl | kConstraintPassword, u"", 0, 'a', true},
  };
  for (const Case& c : cases) {
    // The character is narrowed because a stream does not print char16_t as a letter; the tabled
    // ones are all ASCII, so nothing is lost.
    EXPECT_EQ(nuiAcceptChar(c.constraints, c.text, c.caret, c.ch), c.accepted)
        << c.constraints << " '" << static_cast<char>(c.ch) << "' at " << c.caret;
  }
}

TEST(TextFilter, LineBreaksConvertBothWays) {
  EXPECT_EQ(nuiToControlText(u"a\nb\n"), u"a\r\nb\r\n");
  EXPECT_EQ(nuiFromControlText(u"a\r\nb"), u"a\nb");
  EXPECT_EQ(nuiFromControlText(u"a\rb\r"), u"a\rb\r") << "a lone carriage return stays";
  EXPECT_EQ(nuiFromControlText(nuiToControlText(u"x\n\ny")), u"x\n\ny");
}

// Every character is 10 pixels wide; lines wrap at blanks like the platform's word wrap.
int32_t width10(const char16_t*, int32_t n) { return n * 10; }
// Returns the widest line in pixels, not a line count. A word is never split, so one wider than
// the space is reported at its full width: 20 letters at 100 pixels give 200, and 100 once a line
// break halves them.
int32_t wrapped10(const std::u16string& s, int32_t available) {
  int32_t widest = 0, line = 0, word = 0;
  for (char16_t c : s) {
    if (c == '\n') {
      widest = std::max(widest, line + word);
      line = word = 0;
    } else if (c == ' ') {
      // A word is placed only when the blank after it arrives; if it overflows, the line so far is
      // closed and the word starts the next one.
      if (line + word > available) { widest = std::max(widest, line); line = word; } else line += word;
      line += 10;
      word = 0;
    } else {
      word += 10;
    }
  }
  // The last word has no blank or line break after it, so it is counted here.
  widest = std::max({widest, line + word, word});
  return widest;
}

TEST(StringItemBreaks, AWordTwiceTheWidthGetsOneBreak) {
  std::u16string word(20, u'x');
  auto wrapped = [](const std::u16string& s) { return wrapped10(s, 100); };
  std::u16string out = nuiForceLineBreaks(word, 100, width10, wrapped);
  EXPECT_EQ(out, std::u16string(10, u'x') + u"\n" + std::u16string(10, u'x'));
}

TEST(StringItemBreaks, IdeographsBreakBetweenAnyTwo) {
  std::u16string text(20, u'\u4E00');
  auto wrapped = [](const std::u16string& s) { return wrapped10(s, 95); };
  std::u16string out = nuiForceLineBreaks(text, 95, width10, wrapped);
  ASSERT_GE(out.size(), 21u);
  EXPECT_EQ(out[9], u'\n') << "nine ideographs fit a 95-pixel line";
}

TEST(StringItemBreaks, NulsShowAsQuestionMarksAndShortTextsStay) {
  auto wrapped = [](const std::u16string& s) { return wrapped10(s, 100); };
  EXPECT_EQ(nuiForceLineBreaks(std::u16string(u"a\0b", 3), 100, width10, wrapped), u"a?b");
  EXPECT_EQ(nuiForceLineBreaks(u"", 100, width10, wrapped), u"");
}

TEST(StringItemBreaks, TheNumberOfForcedBreaksIsBounded) {
  // Four breaks leave five pieces, the longest at least 13 characters or 130 pixels, so the text
  // never measures as fitting and only the bound ends the breaking.
  std::u16string text(64, u'x');  // 64 / 16 = 4 breaks at most
  auto wrapped = [](const std::u16string& s) { return wrapped10(s, 50); };
  std::u16string out = nuiForceLineBreaks(text, 10, width10, wrapped);
  EXPECT_EQ(std::count(out.begin(), out.end(), u'\n'), 4);
}

TEST(DateField, DatesRoundTripAndExtremesAreClamped) {
  struct Case {
    int64_t millis, expect;
  } cases[] = {
      {0, 0},
      {1234567890123LL, 1234567890123LL},
      {-86400000LL, -86400000LL},
      {INT64_MAX, 910692730085477LL - 11644473600000LL - 1},
      {INT64_MIN, -11644473600000LL},
  };
  for (const Case& c : cases) {
    SYSTEMTIME st{};
    nuiMillisToSystemTime(c.millis, &st);
    EXPECT_EQ(nuiSystemTimeToMillis(st), c.expect) << c.millis;
  }
  // A round trip alone would also pass if both conversions shared a wrong epoch, so the calendar
  // fields are checked too.
  SYSTEMTIME epoch{};
  nuiMillisToSystemTime(0, &epoch);
  EXPECT_EQ(epoch.wYear, 1970);
  EXPECT_EQ(epoch.wMonth, 1);
  EXPECT_EQ(epoch.wDay, 1);
  // The first argument is the high half. The low half must join it unsigned: adding a signed -1
  // would give -4294967297 here.
  EXPECT_EQ(nuiMillis(-1, -1), -1);
  EXPECT_EQ(nuiMillis(1, 2), (int64_t{1} << 32) | 2);
}

TEST(Gauge, ArithmeticStaysInRangeFor32BitValues) {
  EXPECT_EQ(nuiGaugeTapValue(10, 50, 100), 5);
  // The product exceeds 32 bits, so it needs 64-bit arithmetic before the division. Taps outside
  // the width clamp to the ends, and a zero width gives 0 instead of dividing by zero.
  EXPECT_EQ(nuiGaugeTapValue(0x7FFFFFFF, 99, 100), static_cast<int32_t>(0x7FFFFFFFLL * 99 / 100));
  EXPECT_EQ(nuiGaugeTapValue(10, 500, 100), 10);
  EXPECT_EQ(nuiGaugeTapValue(10, -5, 100), 0);
  EXPECT_EQ(nuiGaugeTapValue(10, 5, 0), 0);
  int32_t range = 0, position = 0;
  nuiGaugeBarRange(100, 30, &range, &position);
  EXPECT_EQ(range, 100);
  EXPECT_EQ(position, 30);
  // A maximum above 0xFFFF is scaled down with its value: 0x40000000 * 0xFFFF / 0x7FFFFFFF is just
  // over 32767.5, cut to 0x7FFF.
  nuiGaugeBarRange(0x7FFFFFFF, 0x40000000, &range, &position);
  EXPECT_EQ(range, 0xFFFF);
  EXPECT_EQ(position, 0x7FFF) << "scaled to the 16-bit range";
  nuiGaugeBarRange(100000, 100000, &range, &position);
  EXPECT_EQ(position, 0xFFFF);
}

}  // namespace
