// The console line: "[JAVA]" prefix, a line per newline, a full line handed on at 511 units,
// a byte in as the unit of its value and UTF-8 out, a NUL that does not cut the line.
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

TEST(ConsoleLine, EachByteIsTheUnitOfTheSameValue) {
  // The streams write ISO-8859-1: the bytes of e-acute, y-diaeresis, a C1 control and the
  // bytes of a UTF-8 sequence are each one character, and reach the host as UTF-8.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"caf\xe9\n", "[JAVA]caf\xc3\xa9\n"},
      {"\xff\n", "[JAVA]\xc3\xbf\n"},
      {"\x80\x9f\xa0\n", "[JAVA]\xc2\x80\xc2\x9f\xc2\xa0\n"},
      {"\xc3\xa9\n", "[JAVA]\xc3\x83\xc2\xa9\n"},
  };
  for (const Case& k : cases) {
    g_lines.clear();
    ConsoleLine c(collect);
    writeText(c, k.in);
    ASSERT_EQ(g_lines.size(), 1u) << k.out;
    EXPECT_EQ(g_lines[0], k.out);
    EXPECT_EQ(c.length(), 6u);
  }
  g_lines.clear();
  ConsoleLine c(collect);
  std::string units(504, '\xe9');
  writeText(c, units);
  EXPECT_TRUE(g_lines.empty()) << "510 units held, one per byte";
  writeText(c, "\xff");
  ASSERT_EQ(g_lines.size(), 1u);
  std::string expected = "[JAVA]";
  for (int i = 0; i < 504; ++i) expected += "\xc3\xa9";
  EXPECT_EQ(g_lines[0], expected + "\xc3\xbf\n");
}

TEST(ConsoleLine, TheRuntimesOwnTextIsUtf8) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac\n", "[JAVA]caf\xc3\xa9 \xe2\x82\xac\n"},
      {"cut \xc3 here\n", "[JAVA]cut ? here\n"},
      {"stray \x80 lead \xf0\n", "[JAVA]stray ? lead ?\n"},
      {"end \xe2\x82", "[JAVA]end ?\n"},
  };
  for (const Case& k : cases) {
    g_lines.clear();
    ConsoleLine c(collect);
    c.writeUtf8(k.in);
    c.flush();
    ASSERT_EQ(g_lines.size(), 1u) << k.out;
    EXPECT_EQ(g_lines[0], k.out);
  }
}

TEST(ConsoleLine, ANulKeepsTheRestOfTheLine) {
  // The byte 0, alone and at the ends of a line: it shows as the symbol for NUL and the line
  // goes on past it.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {std::string("before\0after\n", 13), "[JAVA]before\xe2\x90\x80" "after\n"},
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
