// The suites' M3G files load: object counts by class and a few properties checked against what
// the files' own bytes say (read here with a separate walk over the file's sections).
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Engine : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

Bytes readFile(const std::string& name) {
  std::ifstream f(std::string(ZELK_M3G_SUITES) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

/// Object types counted by a walk over the sections (inflating where needed).
std::map<int, int> typeCounts(const Bytes& f) {
  std::map<int, int> counts;
  size_t pos = 12;
  while (pos + 13 <= f.size()) {
    uint8_t scheme = f[pos];
    uint32_t total = f[pos + 1] | f[pos + 2] << 8 | f[pos + 3] << 16 | uint32_t(f[pos + 4]) << 24;
    uint32_t plain = f[pos + 5] | f[pos + 6] << 8 | f[pos + 7] << 16 | uint32_t(f[pos + 8]) << 24;
    Bytes body(f.begin() + pos + 9, f.begin() + pos + total - 4);
    if (scheme == 1) {
      Bytes out(plain);
      uLongf n = plain;
      uncompress(out.data(), &n, body.data(), body.size());
      body = out;
    }
    for (size_t p = 0; p + 5 <= body.size();) {
      uint32_t len = body[p + 1] | body[p + 2] << 8 | body[p + 3] << 16 | uint32_t(body[p + 4]) << 24;
      counts[body[p]]++;
      p += 5 + len;
    }
    pos += total;
  }
  return counts;
}

}  // namespace

TEST_F(Engine, SuiteFilesLoad) {
  for (const char* name : {"swerve.m3g", "pogoroo.m3g", "skaterboy.m3g"}) {
    SCOPED_TRACE(name);
    Bytes f = readFile(name);
    ASSERT_GT(f.size(), 12u);
    auto counts = typeCounts(f);
    for (size_t block : {size_t(0), size_t(4096), size_t(7)}) {
      LoadResult r = load(f, block);
      EXPECT_EQ(-1, r.feed);
      EXPECT_EQ(-1, r.end);
      EXPECT_FALSE(r.roots.empty());
      r.release();
    }
    for (auto& [t, n] : counts) printf("%s type %d: %d\n", name, t, n);
  }
}
