// Compiled Java code is written at run time into read-write-execute memory and called
// directly; this checks that the device (and qemu) allow exactly that.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <cstdint>
#include <cstring>

namespace {

using BinaryFn = int (*)(int, int);

// Places the given ARM words at the start of a fresh RWX page and makes them executable.
void* writeCode(const uint32_t* words, size_t count) {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  std::memcpy(page, words, count * sizeof(uint32_t));
  char* begin = static_cast<char*>(page);
  __builtin___clear_cache(begin, begin + count * sizeof(uint32_t));
  return page;
}

TEST(RwxCode, CallsFunctionWrittenAtRunTime) {
  const uint32_t add[] = {
      0xE0800001,  // add r0, r0, r1
      0xE1A0F00E,  // mov pc, lr
  };
  void* page = writeCode(add, 2);
  ASSERT_NE(page, nullptr) << "mmap of an RWX page failed";
  BinaryFn fn = reinterpret_cast<BinaryFn>(page);
  EXPECT_EQ(fn(40, 2), 42);
  EXPECT_EQ(fn(-5, 3), -2);
  munmap(page, 4096);
}

TEST(RwxCode, RewrittenCodeIsSeenAfterCacheFlush) {
  const uint32_t sub[] = {
      0xE0400001,  // sub r0, r0, r1
      0xE1A0F00E,  // mov pc, lr
  };
  void* page = writeCode(sub, 2);
  ASSERT_NE(page, nullptr);
  BinaryFn fn = reinterpret_cast<BinaryFn>(page);
  EXPECT_EQ(fn(40, 2), 38);
  // Patch the first instruction to a multiply: a stale translation would still subtract.
  static_cast<uint32_t*>(page)[0] = 0xE0000190;  // mul r0, r0, r1
  __builtin___clear_cache(static_cast<char*>(page), static_cast<char*>(page) + 8);
  EXPECT_EQ(fn(40, 2), 80);
  munmap(page, 4096);
}

}  // namespace
