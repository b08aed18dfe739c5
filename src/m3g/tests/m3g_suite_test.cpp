// The suites' M3G files load: object counts by class and a few properties checked against what
// the files' own bytes say (read here with a separate walk over the file's sections).
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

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

/// Class numbers of the file's object types (1 AnimationController ... 22 World).
const int kClassOfType[23] = {-1, 0, 1, 2, 3, 4, 5, 6, 17, 8, 9, 24, 11, 13, 14, 15, 19, 22, 20, 10,
                              25, 26, 27};

/// Counts the classes of every object reachable from the roots through getReferences.
void reachable(M3GHandle h, std::set<M3GHandle>& seen, std::map<int, int>& classes) {
  if (!seen.insert(h).second) return;
  int32_t id = -1;
  M3G_Object3D_getClassId(h, &id);
  classes[id]++;
  int32_t n = 0;
  M3G_Object3D_getReferences(h, 0, nullptr, &n);
  std::vector<M3GHandle> refs(n);
  M3G_Object3D_getReferences(h, n, refs.data(), &n);
  for (M3GHandle r : refs) {
    reachable(r, seen, classes);
    M3G_Object3D_release(r);
  }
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
    // Every object of the file is reachable from the roots, with the classes its bytes name.
    LoadResult r = load(f);
    std::set<M3GHandle> seen;
    std::map<int, int> classes, want;
    int worlds = 0;
    for (M3GHandle root : r.roots) {
      int32_t id = -1;
      M3G_Object3D_getClassId(root, &id);
      worlds += id == 27;
      reachable(root, seen, classes);
    }
    for (auto& [type, n] : counts) {
      if (type >= 1 && type <= 22) want[kClassOfType[type]] += n;
    }
    EXPECT_EQ(want, classes);
    EXPECT_EQ(1, worlds);
    EXPECT_EQ(1, counts[0]);  // one header object
    r.release();
  }
}
