// Proves that the "san" build really runs under AddressSanitizer and
// UndefinedBehaviorSanitizer, with its asserts compiled in: each fault below must stop the
// program. Registered in that build only; built without the sanitizers it fails.
#include <gtest/gtest.h>
#include <cassert>
#include <climits>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_TEST_SANITIZED 1
#endif
#endif

namespace {

#ifdef ZELK_TEST_SANITIZED
// Kept out of line and opaque so the compiler cannot fold the faults away.
__attribute__((noinline)) int readAt(const int* p, int i) { return p[i]; }
__attribute__((noinline)) int addOne(int v) { return v + 1; }
#endif

TEST(SanitizerDeathTest, HeapOverflowIsCaught) {
#ifndef ZELK_TEST_SANITIZED
  FAIL() << "the checking build runs without AddressSanitizer";
#else
  EXPECT_DEATH(
      {
        int* p = static_cast<int*>(std::malloc(4 * sizeof(int)));
        volatile int v = readAt(p, 4);
        (void)v;
        std::free(p);
      },
      "heap-buffer-overflow");
#endif
}

TEST(SanitizerDeathTest, SignedOverflowIsCaught) {
#ifndef ZELK_TEST_SANITIZED
  FAIL() << "the checking build runs without AddressSanitizer";
#else
  EXPECT_DEATH({ volatile int v = addOne(INT_MAX); (void)v; }, "signed integer overflow");
#endif
}

TEST(SanitizerDeathTest, AssertsAreCompiledIn) {
#ifndef ZELK_TEST_SANITIZED
  FAIL() << "the checking build runs without AddressSanitizer";
#else
  EXPECT_DEATH({ volatile int v = addOne(1); assert(v == 3 && "the checking build keeps its asserts"); },
               "the checking build keeps its asserts");
#endif
}

}  // namespace
