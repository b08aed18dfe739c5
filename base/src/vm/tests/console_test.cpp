// The console line: "[JAVA]" prefix, a line per newline, a full line handed on at 511 units,
// UTF-8 in and out, a NUL that does not cut the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"

namespace zelk {
namespace {

std::vector<std::string> g_lines;
void collect(const char* text) { g_lines.emplace_back(text); }

void writeText(ConsoleLine& c, const std::string& s) {
  for (char ch : s) c.writeByte(static_cast<uint8_t>(ch));
}

TEST(ConsoleLine, LinesArePrefixedAndEndAtNewlines) {
  g_lines.clear();
  ConsoleLine c(collect);
  writeText(c, "hello\nworld\n\n");
  ASSERT_EQ(g_lines.size(), 3u);
  EXPECT_EQ(g_lines[0], "[JAVA]hello\n");
  EXPECT_EQ(g_lines[1], "[JAVA]world\n");
  EXPECT_EQ(g_lines[2], "[JAVA]\n");
  writeText(c, "tail");
  EXPECT_EQ(g_lines.size(), 3u) << "nothing before the newline";
  c.flush();
  EXPECT_EQ(g_lines.back(), "[JAVA]tail\n");
  c.flush();
  EXPECT_EQ(g_lines.size(), 4u) << "an empty line is not flushed";
}

TEST(ConsoleLine, A511UnitLineIsHandedOnAtOnce) {
  g_lines.clear();
  ConsoleLine c(collect);
  std::string body(504, 'x');
  writeText(c, body);
  EXPECT_TRUE(g_lines.empty()) << "510 units held";
  writeText(c, "y");
  ASSERT_EQ(g_lines.size(), 1u) << "511 units";
  EXPECT_EQ(g_lines[0], "[JAVA]" + body + "y\n");
  writeText(c, "z\n");
  EXPECT_EQ(g_lines[1], "[JAVA]z\n");
}

TEST(ConsoleLine, Utf8SequencesBecomeOneUnitEach) {
  g_lines.clear();
  ConsoleLine c(collect);
  writeText(c, "\xc3\xa9\xe2\x82\xac\n");  // e-acute, euro sign
  EXPECT_EQ(c.length(), 6u);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "[JAVA]\xc3\xa9\xe2\x82\xac\n");
  std::string units(503, 'a');
  writeText(c, units + "\xe2\x82\xac");  // the 510th unit is one three-byte character
  EXPECT_EQ(c.length(), 510u);
  writeText(c, "\x80");  // a stray continuation byte
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[1], "[JAVA]" + units + "\xe2\x82\xac?\n");
}

TEST(ConsoleLine, ANulKeepsTheRestOfTheLine) {
  // The byte 0 and the two-byte form of U+0000 that modified UTF-8 writes, alone and at the
  // ends of a line: each shows as the symbol for NUL and the line goes on past it.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {std::string("before\0after\n", 13), "[JAVA]before\xe2\x90\x80" "after\n"},
      {"before\xc0\x80" "after\n", "[JAVA]before\xe2\x90\x80" "after\n"},
      {std::string("\0tail\n", 6), "[JAVA]\xe2\x90\x80" "tail\n"},
      {std::string("head\0\0\n", 7), "[JAVA]head\xe2\x90\x80\xe2\x90\x80\n"},
  };
  for (const Case& k : cases) {
    g_lines.clear();
    ConsoleLine c(collect);
    writeText(c, k.in);
    ASSERT_EQ(g_lines.size(), 1u) << k.out;
    EXPECT_EQ(g_lines[0], k.out);
  }
}

}  // namespace
}  // namespace zelk
