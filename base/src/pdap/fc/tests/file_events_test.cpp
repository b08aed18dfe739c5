// The storage-root table and its events: the roots found at start (cards of the setting and
// of card notifications, the local root), the table's limits, notifications from another
// thread while the natives run, and the start and stop of monitoring.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fake_java.h"
#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/storage.h"
#include "zelk_file_events.h"
#include "zelk_os_props.h"
#include "zelk_upcall.h"

namespace {

// Each test starts with two folders, SD and Storage Card, of which only SD is announced as a
// present card, and with "/" as the local root. A plain start() therefore finds two roots. The
// root table, the queue and the card list are global and outlive a fixture, so TearDown has to
// clear them.
class FileEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = &FakeJava::install();
    wce::resetStorageCards();
    OPL_os_setProperty("File.localroots", "/");
    ASSERT_TRUE(wce::makeDirectories(root_.host("SD")));
    ASSERT_TRUE(wce::makeDirectories(root_.host("Storage Card")));
    ASSERT_TRUE(wce::setStorageCardPresent(true, u"\\SD"));
  }
  void TearDown() override {
    while (zelkFileEventsQueueOpen()) FileSystemRegistryImpl_stopRootEvents();
    wce::resetStorageCards();
    Zelk_setVmPort(nullptr);
  }
  // The table as "name=path" entries in slot order.
  static std::vector<std::string> table() {
    std::vector<std::string> out;
    std::string name, path;
    // The index counts the roots in use, not raw slots, so a freed slot does not end the loop:
    // once SD/ has left the first slot, index 0 gives the next root.
    for (int32_t i = 0; zelkFileRootAt(i, &name, &path); i++) out.push_back(name + "=" + path);
    return out;
  }
  // Starts monitoring into a fresh Object[2] and renders it.
  std::string start() {
    // The native fills element 0 with the names and element 1 with the paths; equal positions
    // belong to the same root.
    FakeObject* result = fake_->make(FakeObject::kObjectArray);
    result->elements.assign(2, nullptr);
    EXPECT_EQ(FileSystemRegistryImpl_startRootEvents(result), 0);
    return FakeJava::render(result);
  }
  wce_test::TempRoot root_;
  FakeJava* fake_ = nullptr;
};

TEST_F(FileEvents, StartFindsTheCardsAndTheLocalRoot) {
  // Cards come before the local root.
  EXPECT_EQ(start(), "{{\"SD/\",\"/\"},{\"SD/\",\"/\"}}");
  EXPECT_EQ(table(), (std::vector<std::string>{"SD/=SD/", "/=/"}));
  EXPECT_TRUE(zelkFileEventsQueueOpen());
  EXPECT_EQ(FileSystemRegistryImpl_stopRootEvents(), 0);
  EXPECT_FALSE(zelkFileEventsQueueOpen());
  EXPECT_TRUE(table().empty());
}

// A card needs both a present notification and its folder. Missing has no folder, and SD has its
// folder but was removed, so only Storage Card remains. The local root keeps the name "/" whatever
// its path, and "/Local" gains a closing slash.
TEST_F(FileEvents, ACardWithoutItsFolderOrARemovedCardIsNotARoot) {
  ASSERT_TRUE(wce::setStorageCardPresent(true, u"\\Missing"));
  ASSERT_TRUE(wce::setStorageCardPresent(true, u"\\Storage Card"));
  ASSERT_TRUE(wce::setStorageCardPresent(false, u"\\SD"));
  OPL_os_setProperty("File.localroots", "/Local");
  EXPECT_EQ(start(), "{{\"Storage Card/\",\"/\"},{\"Storage Card/\",\"/Local/\"}}");
}

TEST_F(FileEvents, CardPathsThatNameNoFolderAreRefused) {
  for (const char16_t* bad : {u"", u"\\", u"\\..", u"\\a\\b", u"\\.platform", u"\\."}) {
    // The message narrows each unit to a char, which is enough because these paths are ASCII.
    EXPECT_FALSE(wce::setStorageCardPresent(true, bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
  EXPECT_EQ(wce::storageCards(), (std::vector<std::u16string>{u"SD"}));
}

// Names and paths are stored with a closing slash, so "C0" becomes "C0/". Of the eleven roots
// added, the last, C10, finds no slot and is dropped.
TEST_F(FileEvents, TheTableKeepsTenRootsAndReplacesAnEqualName) {
  for (int i = 0; i < 11; i++) {
    std::string name = "C" + std::to_string(i);
    OPL_file_addRoot(name.c_str(), ("p" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(zelkFileRootCount(), kFileRootSlots);
  std::vector<std::string> t = table();
  EXPECT_EQ(t.front(), "C0/=p0/");
  EXPECT_EQ(t.back(), "C9/=p9/");
  OPL_file_addRoot("C3/", "other/");
  // Replacing a root changes the path in its own slot and moves no other entry.
  EXPECT_EQ(table()[3], "C3/=other/");
  // Removal goes by path, not by name: "p5/" is the path of the root named C5/.
  OPL_file_removeRoot("p5/");
  EXPECT_EQ(zelkFileRootCount(), kFileRootSlots - 1);
  OPL_file_addRoot("C10", "p10");  // the freed slot takes it
  EXPECT_EQ(table()[5], "C10/=p10/");
  OPL_file_addRoot(nullptr, "x");
  OPL_file_addRoot("x", nullptr);
  OPL_file_removeRoot(nullptr);
  EXPECT_EQ(zelkFileRootCount(), kFileRootSlots);
  // Stopping a monitoring that owns the queue empties the table.
  start();
  FileSystemRegistryImpl_stopRootEvents();
  EXPECT_EQ(zelkFileRootCount(), 0);
}

// Without a start there is no queue, and a notification then neither adds a root nor posts an
// event.
TEST_F(FileEvents, NotificationsWithoutAQueueChangeNothing) {
  OPL_file_rootChanged(0, u"\\SD");
  EXPECT_EQ(zelkFileRootCount(), 0);
  EXPECT_EQ(Zelk_upcallsPending(), 0);
}

// Change 0 adds a card and change 1 removes one; the change becomes the event's subtype, and the
// arguments are the name and path. The unknown change 7 and the empty path post nothing, which
// leaves two events.
TEST_F(FileEvents, ANotificationPostsTheEventAndChangesTheTable) {
  start();
  OPL_file_rootChanged(0, u"\\CF");
  OPL_file_rootChanged(1, u"\\SD");
  OPL_file_rootChanged(7, u"\\XX");  // no such change
  OPL_file_rootChanged(0, u"");
  // One dispatch delivers both events, so the returned 1 is not the number of events.
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  ASSERT_EQ(fake_->delivered.size(), 2u);
  EXPECT_EQ(fake_->delivered[0].kind, 201);
  EXPECT_EQ(fake_->delivered[0].subtype, 0);
  EXPECT_EQ(fake_->delivered[0].args, "{\"CF/\",\"CF/\"}");
  EXPECT_EQ(fake_->delivered[1].subtype, 1);
  EXPECT_EQ(fake_->delivered[1].args, "{\"SD/\",\"SD/\"}");
  EXPECT_EQ(table(), (std::vector<std::string>{"/=/", "CF/=CF/"}));  // SD's slot is free again
}

// SD/ and / leave eight free slots, which C0 to C7 fill. The next card gets neither a slot nor an
// event, and removing a card that is not in the table posts nothing either.
TEST_F(FileEvents, AnEleventhCardIsIgnoredOnBothSides) {
  start();  // SD/ and /
  for (int i = 0; i < 8; i++) OPL_file_rootChanged(0, (u"\\C" + std::u16string(1, u'0' + i)).c_str());
  OPL_file_rootChanged(0, u"\\Eleventh");
  OPL_file_rootChanged(1, u"\\Eleventh");
  OPL_file_rootChanged(1, u"\\NeverThere");
  ASSERT_EQ(Zelk_dispatchUpcalls(), 1);
  EXPECT_EQ(fake_->delivered.size(), 8u);
  EXPECT_EQ(zelkFileRootCount(), kFileRootSlots);
  for (const Delivered& d : fake_->delivered) EXPECT_EQ(d.args.find("Eleventh"), std::string::npos);
}

// Only the first start builds the table and only the last stop empties it. The second start
// reports the table as it stands, Extra included.
TEST_F(FileEvents, StartAndStopAreCounted) {
  start();
  OPL_file_addRoot("Extra", "Extra");
  EXPECT_EQ(start(), "{{\"SD/\",\"/\",\"Extra/\"},{\"SD/\",\"/\",\"Extra/\"}}");  // not enumerated again
  FileSystemRegistryImpl_stopRootEvents();
  EXPECT_TRUE(zelkFileEventsQueueOpen());
  EXPECT_EQ(zelkFileRootCount(), 3);
  FileSystemRegistryImpl_stopRootEvents();
  EXPECT_FALSE(zelkFileEventsQueueOpen());
  EXPECT_EQ(start(), "{{\"SD/\",\"/\"},{\"SD/\",\"/\"}}");  // rebuilt from the cards present now
}

TEST_F(FileEvents, AStartThatCannotMakeItsArraysFails) {
  FakeObject* result = fake_->make(FakeObject::kObjectArray);
  result->elements.assign(2, nullptr);
  // Set after the result array exists, so that array does not use up the allowance; the third
  // allocation made by the start is the one that fails.
  fake_->allocationsLeft = 2;  // the names' array and one name
  EXPECT_EQ(FileSystemRegistryImpl_startRootEvents(result), -1);
  EXPECT_EQ(fake_->references, 0);
  EXPECT_FALSE(zelkFileEventsQueueOpen());  // a failed start keeps no reference
  fake_->allocationsLeft = -1;
}

TEST_F(FileEvents, NotificationsFromAnotherThreadWhileTheNativesRun) {
  // This start stays open for the whole test, so the starts and stops in the loop below never
  // close the queue under the notifying thread.
  start();
  std::atomic<bool> done{false};
  std::thread ui([&] {
    for (int i = 0; i < 200; i++) {
      OPL_file_rootChanged(i % 2, u"\\CF");
    }
    // Set after the last notification, so once the loop sees it, no further events can be posted
    // and only the pending ones remain.
    done = true;
  });
  int rounds = 0;
  while (!done || Zelk_upcallsPending()) {
    Zelk_dispatchUpcalls();
    start();
    FileSystemRegistryImpl_stopRootEvents();
    std::string name, path;
    // Every root in this test has a name equal to its path, so a half-written entry would show up
    // as a difference.
    for (int32_t i = 0; zelkFileRootAt(i, &name, &path); i++) EXPECT_EQ(name, path);
    rounds++;
  }
  ui.join();
  Zelk_dispatchUpcalls();
  EXPECT_GT(rounds, 0);
  // Every event that fitted arrived whole; the last one removed the card.
  for (const Delivered& d : fake_->delivered) EXPECT_EQ(d.args, "{\"CF/\",\"CF/\"}");
  // The thread's last round has i = 199, an odd number and so a removal, which means CF/ must be
  // gone.
  EXPECT_EQ(table(), (std::vector<std::string>{"SD/=SD/", "/=/"}));
}

}  // namespace
