// The application manager's native side: the command-state store (the static buffer and heap
// blocks, consumed by the first take) and the install requests posted into its queue as Java
// receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "amsNative.h"
#include "fake_java.h"
#include "test_root.h"
#include "zelk_upcall.h"

namespace {

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17, and after 255 at i = 36 comes 6. The step is odd, so
// the sequence repeats after 256 bytes and not sooner; a copy shifted by less than that or cut
// short does not compare equal.
std::vector<uint8_t> pattern(int32_t n) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; i++) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(AmsCommandStateStore, EachSizeComesBackOnceWhole) {
  // The sizes go just below, exactly to and just above 4096, so an error of one byte at that size
  // shows.
  for (int32_t n : {1, 2, 4095, 4096, 4097, 100000}) {
    std::vector<uint8_t> in = pattern(n);
    ASSERT_TRUE(amsStoreCommandState(in.data(), n)) << n;
    ASSERT_EQ(amsStoredCommandStateLength(), n) << n;
    std::vector<uint8_t> out(static_cast<size_t>(n));
    ASSERT_EQ(amsTakeCommandState(out.data(), n), n) << n;
    EXPECT_EQ(out, in) << n;
    EXPECT_EQ(amsStoredCommandStateLength(), 0) << "a second restore finds nothing, " << n;
    // The target still has room for n bytes, so the 0 here comes from the emptied store and not
    // from the size check.
    EXPECT_EQ(amsTakeCommandState(out.data(), n), 0) << n;
  }
}

// The saves run large, small, large, large without a take between them. The length must follow the
// latest save, not the largest: 10 after the second.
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
  // The state holds 20 bytes and the target 10. The take copies no part of it and still consumes
  // it, so a caller must ask for the length first or lose the state.
  EXPECT_EQ(amsTakeCommandState(out, 10), 0);
  EXPECT_EQ(amsStoredCommandStateLength(), 0);
  // The store is empty here, so the length of 0 afterwards shows that neither refused save left a
  // length behind.
  EXPECT_FALSE(amsStoreCommandState(nullptr, 5));
  EXPECT_FALSE(amsStoreCommandState(in.data(), -1));
  EXPECT_EQ(amsStoredCommandStateLength(), 0);
}

TEST(AmsEventQueue, InstallRequestsArriveAsDescriptorOrArchive) {
  FakeJava& fake = FakeJava::install();
  // The first case below expects exactly one upcall, so a request kept from here would be counted
  // there.
  AMS_postInstallRequest("http://h/x.jad");  // no queue: dropped
  ASSERT_EQ(AMS_createEventQueue(), 1);
  void* q = AMS_getEventQueue();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(AMS_createEventQueue(), 1);
  EXPECT_EQ(AMS_getEventQueue(), q) << "a second create keeps the queue";
  // The args hold two strings, descriptor then archive, with the unused one empty. The match on
  // ".jad" is case-sensitive and needs the dot: "E:\x.JAD" and "jad" both go to the archive slot.
  // In the last case the two bytes C3 A9 show as a single question mark, so they count as one
  // character.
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
    // Posting just queues the request; the event reaches the fake during this dispatch.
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
  // Destroying reports 1 even when the queue is already gone.
  EXPECT_EQ(AMS_destroyEventQueue(), 1);
  Zelk_setVmPort(nullptr);
}

// Writes a fixture file below the root, making its folders.
bool put(const wce_test::TempRoot& root, const std::string& relative) {
  std::string path = root.host(relative);
  // This overload throws on failure, so a folder that cannot be made does not come back as false.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return wce_test::writeHostFile(path, "x");
}

// The pieces of a search result, sorted (the walk's order is the file system's).
std::vector<std::u16string> pieces(const std::u16string& list) {
  std::vector<std::u16string> out;
  size_t at = 0;
  // Here at is the start of the current piece. For "/a;/b;" the semicolons at 2 and 5 give "/a"
  // and "/b" and leave at on 6, the list's size; text after the last semicolon would leave it
  // short.
  for (size_t semi = list.find(u';'); semi != std::u16string::npos; semi = list.find(u';', at)) {
    out.push_back(list.substr(at, semi - at));
    at = semi + 1;
  }
  EXPECT_EQ(at, list.size()) << "every path ends with ';'";
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AmsInstallableFiles, FindsDescriptorsAndArchivesInEveryFolderOnce) {
  wce_test::TempRoot root;
  std::string longName(70, 'n');
  // Extensions match here in either case, unlike in the posted requests, and must end the name:
  // "x.jad.txt" and "jadless" are not wanted.
  for (const char* f : {"a.jad", "B.JAR", "sub/c.JaD", "sub/notes.txt", "sub/deeper/d.jar", "Storage Card/e.jad",
                        "jadless", "x.jad.txt"}) {
    ASSERT_TRUE(put(root, f)) << f;
  }
  ASSERT_TRUE(put(root, longName + ".jad"));
  ASSERT_TRUE(put(root, longName + ".jar"));
  ASSERT_TRUE(put(root, longName + "/f.jar"));
  std::u16string longJar(longName.begin(), longName.end());
  std::vector<std::u16string> want = {u"/B.JAR", u"/Storage Card/e.jad", u"/a.jad", u"/sub/c.JaD",
                                      u"/sub/deeper/d.jar", u"/" + longJar + u".jar"};
  // The list above is not in order, since the long name's 'n' sorts before "/sub", and pieces()
  // returns its result sorted.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(pieces(AMS_listInstallableFiles()), want)
      << "long descriptor names and the files of long folder names are skipped, long archive names are not";
}

TEST(AmsInstallableFiles, ResultStaysWithinItsBufferAndDepth) {
  wce_test::TempRoot root;
  // An entry such as "/suites/...-0.jar;" takes 53 to 55 characters, so the 200 files need 10890,
  // far more than the 6400 limit checked below.
  for (int i = 0; i < 200; i++) {
    std::string name = "suites/a-rather-long-file-name-for-the-search-" + std::to_string(i) + ".jar";
    ASSERT_TRUE(put(root, name));
  }
  std::string deep;
  for (int i = 0; i < 20; i++) deep += "d/";
  ASSERT_TRUE(put(root, deep + "too-deep.jar"));
  // This file shares its first two folders with the deep one, so finding it shows that the walk
  // does enter that chain.
  ASSERT_TRUE(put(root, "d/d/shallow.jar"));
  std::u16string list = AMS_listInstallableFiles();
  EXPECT_LT(list.size(), 6400u);
  EXPECT_GT(list.size(), 6000u) << "files are added while they fit";
  EXPECT_EQ(list.back(), u';');
  EXPECT_NE(list.find(u"/d/d/shallow.jar;"), std::u16string::npos);
  EXPECT_EQ(list.find(u"too-deep.jar"), std::u16string::npos) << "the walk stops at its depth";
}

}  // namespace
