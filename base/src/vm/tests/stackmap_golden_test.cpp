// The stack-map tables the compiler writes (golden files of the image builder's tests) read
// back by the collector's registry: every lookup listed beside a table must give the same map
// words, so the Java writer and the C++ reader agree on the format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lowmemory.h"
#include "stackmap.h"

namespace zelk::test {
namespace {

// Reads a whole file; empty when it cannot be read.
std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One expected lookup: a return address and the map words (continuation bit cleared).
struct Lookup {
  uint32_t ra;
  std::vector<uint32_t> words;
};

// Parses NAME.txt: a comment line, then "address: word word ..." in hex.
std::vector<Lookup> readLookups(const std::string& path) {
  std::ifstream in(path);
  std::vector<Lookup> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Lookup l;
    std::string ra;
    s >> ra;
    l.ra = static_cast<uint32_t>(std::stoul(ra, nullptr, 16));
    std::string w;
    while (s >> w) l.words.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
    out.push_back(l);
  }
  return out;
}

class GoldenTables : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTables, EveryLookupGivesTheWrittenMap) {
  std::string base = std::string(ZELK_STACKMAP_GOLDEN) + "/" + GetParam();
  std::vector<char> bin = readFile(base + ".bin");
  std::vector<Lookup> lookups = readLookups(base + ".txt");
  ASSERT_GE(bin.size(), layout::SMT_ENTRIES) << base << ".bin";
  ASSERT_FALSE(lookups.empty()) << base << ".txt";
  uint32_t span = 4096 * ((static_cast<uint32_t>(bin.size()) + 4095) / 4096);
  Addr table = lowMemoryMap(span);
  ASSERT_NE(table, 0u);
  std::memcpy(ptr<void>(table), bin.data(), bin.size());
  EXPECT_EQ(checkStackMapChain(table, static_cast<uint32_t>(bin.size())), nullptr);
  StackMapRegistry reg;
  reg.registerChain(table);
  for (const Lookup& l : lookups) {
    for (uint32_t w = 0; w < l.words.size(); ++w) {
      bool found = false;
      uint32_t got = reg.findStackMap(l.ra, w, &found) & ~smentry::kContinue;
      EXPECT_TRUE(found) << GetParam() << " " << std::hex << l.ra;
      EXPECT_EQ(got, l.words[w]) << GetParam() << " " << std::hex << l.ra << " word " << w;
    }
  }
  lowMemoryUnmap(table, span);
}

INSTANTIATE_TEST_SUITE_P(WrittenByTheCompiler, GoldenTables,
                         ::testing::Values("consecutive", "shared", "wide", "closed", "delta"));

}  // namespace
}  // namespace zelk::test
