// The application manager's native side: the command-state store (the static buffer and heap
// blocks, consumed by the first take) and the install requests posted into its queue as Java
// receives them.
#include <gtest/gtest.h>

#include <vector>

#include "amsNative.h"
#include "fake_java.h"
#include "zelk_upcall.h"

namespace {

std::vector<uint8_t> pattern(int32_t n) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; i++) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(AmsCommandStateStore, EachSizeComesBackOnceWhole) {
  for (int32_t n : {1, 2, 4095, 4096, 4097, 100000}) {
    std::vector<uint8_t> in = pattern(n);
    ASSERT_TRUE(amsStoreCommandState(in.data(), n)) << n;
    ASSERT_EQ(amsStoredCommandStateLength(), n) << n;
    std::vector<uint8_t> out(static_cast<size_t>(n));
    ASSERT_EQ(amsTakeCommandState(out.data(), n), n) << n;
    EXPECT_EQ(out, in) << n;
    EXPECT_EQ(amsStoredCommandStateLength(), 0) << "a second restore finds nothing, " << n;
    EXPECT_EQ(amsTakeCommandState(out.data(), n), 0) << n;
  }
}

TEST(AmsCommandStateStore, ALaterSaveReplacesAnEarlierOne) {
  std::vector<uint8_t> big = pattern(9000);
  std::vector<uint8_t> small = pattern(10);
  ASSERT_TRUE(amsStoreCommandState(big.data(), 9000));
  ASSERT_TRUE(amsStoreCommandState(small.data(), 10));
  ASSERT_EQ(amsStoredCommandStateLength(), 10);
  ASSERT_TRUE(amsStoreCommandState(big.data(), 9000));
  ASSERT_TRUE(amsStoreCommandState(big.data(), 9000));
  std::vector<uint8_t> out(9000);
  ASSERT_EQ(amsTakeCommandState(out.data(), 9000), 9000);
  EXPECT_EQ(out, big);
}

TEST(AmsCommandStateStore, ATooSmallTargetGetsNothingAndClears) {
  std::vector<uint8_t> in = pattern(20);
  ASSERT_TRUE(amsStoreCommandState(in.data(), 20));
  uint8_t out[10];
  EXPECT_EQ(amsTakeCommandState(out, 10), 0);
  EXPECT_EQ(amsStoredCommandStateLength(), 0);
  EXPECT_FALSE(amsStoreCommandState(nullptr, 5));
  EXPECT_FALSE(amsStoreCommandState(in.data(), -1));
  EXPECT_EQ(amsStoredCommandStateLength(), 0);
}

TEST(AmsEventQueue, InstallRequestsArriveAsDescriptorOrArchive) {
  FakeJava& fake = FakeJava::install();
  AMS_postInstallRequest("http://h/x.jad");  // no queue: dropped
  ASSERT_EQ(AMS_createEventQueue(), 1);
  void* q = AMS_getEventQueue();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(AMS_createEventQueue(), 1);
  EXPECT_EQ(AMS_getEventQueue(), q) << "a second create keeps the queue";
  struct Case {
    const char* path;
    const char* args;
  } cases[] = {
      {"http://h/x.jad", "{\"http://h/x.jad\",\"\"}"},
      {"E:\\x.JAD", "{\"\",\"E:\\x.JAD\"}"},
      {"x.jar", "{\"\",\"x.jar\"}"},
      {"jad", "{\"\",\"jad\"}"},
      {"caf\xc3\xa9.jad", "{\"caf?.jad\",\"\"}"},
  };
  for (const Case& c : cases) {
    fake.delivered.clear();
    AMS_postInstallRequest(c.path);
    ASSERT_EQ(Zelk_dispatchUpcalls(), 1) << c.path;
    ASSERT_EQ(fake.delivered.size(), 1u) << c.path;
    EXPECT_EQ(fake.delivered[0].kind, 111) << c.path;
    EXPECT_EQ(fake.delivered[0].subtype, 2) << c.path;
    EXPECT_EQ(fake.delivered[0].target, -1) << c.path;
    EXPECT_EQ(fake.delivered[0].args, c.args) << c.path;
  }
  fake.delivered.clear();
  AMS_postInstallRequest(nullptr);
  EXPECT_EQ(Zelk_upcallsPending(), 0);
  EXPECT_EQ(AMS_destroyEventQueue(), 1);
  EXPECT_EQ(AMS_getEventQueue(), nullptr);
  AMS_postInstallRequest("x.jad");
  EXPECT_EQ(Zelk_upcallsPending(), 0);
  EXPECT_EQ(AMS_destroyEventQueue(), 1);
  Zelk_setVmPort(nullptr);
}

}  // namespace
