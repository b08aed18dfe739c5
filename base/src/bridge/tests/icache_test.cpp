// The instruction-cache flush: refused ranges, and (on the device) code rewritten in place
// runs its new instructions after the flush.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "zelk_icache.h"

namespace {

TEST(InstructionCache, RefusesNullAndNegativeRanges) {
  static char code[16];
  EXPECT_EQ(Zelk_flushInstructionCache(nullptr, 16), -1);
  EXPECT_EQ(Zelk_flushInstructionCache(code, -1), -1);
  EXPECT_EQ(Zelk_flushInstructionCache(code, 0), 0);
  EXPECT_EQ(Zelk_flushInstructionCache(code, sizeof code), 0);
}

#if defined(__arm__)
// "mov r0, #imm8; bx lr"
void writeReturn(uint32_t* at, uint32_t value) {
  at[0] = 0xe3a00000u | (value & 0xffu);
  at[1] = 0xe12fff1eu;
}

TEST(InstructionCache, RewrittenCodeRunsAfterTheFlush) {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* words = static_cast<uint32_t*>(page);
  auto fn = reinterpret_cast<int (*)()>(page);
  writeReturn(words, 11);
  ASSERT_EQ(Zelk_flushInstructionCache(page, 8), 0);
  EXPECT_EQ(fn(), 11);
  writeReturn(words, 42);
  ASSERT_EQ(Zelk_flushInstructionCache(page, 8), 0);
  EXPECT_EQ(fn(), 42);
  munmap(page, 4096);
}
#endif

}  // namespace
