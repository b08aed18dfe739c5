// The PIM port against the real named waiters: opens of one list name and mode wait for the
// holder's close while another mode opens at once, refused names leave no entry or waiter,
// connections log on and off, and handles of closed lists are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "fake_java.h"
#include "pim_port.h"
#include "wce/dataroot.h"

namespace {

// Drives the PIM port with fake Java threads, each standing for one opener, and checks who gets a
// handle, who is told to wait and who is signalled. The fixture gives each test its own store
// folder and ends leftover connections afterwards, because the port's connections are shared by
// the whole process and would carry over into the next test. No thread really blocks: a test plays
// the wake-up itself by setting a waiter's state to kAsynchWoken and calling open again.
const std::u16string kContacts = u"Contacts";

class PimPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = &FakeJava::install();
    // A fresh folder of this process: the host, sanitizer and device builds of this test run
    // side by side, and a store left by an earlier run must not be read.
    std::string pattern = ::testing::TempDir() + "pim_port_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards. On
    // failure folder_ stays empty, and TearDown then has nothing to delete.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
    setenv("ZELK_PIM_STORE", folder_.c_str(), 1);
  }
  void TearDown() override {
    while (pim::connectionCount() > 0) pim::endConnection();
    unsetenv("ZELK_PIM_STORE");
    Zelk_setVmPort(nullptr);
    if (!folder_.empty()) {
      // The overload with an error code does not throw for file system errors, so a failed
      // clean-up does not fail the test.
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }
  // A Java thread whose blocking call is in its first step.
  FakeObject* thread() {
    FakeObject* t = fake_->make(FakeObject::kSignalEvent);
    // The context is prepared by hand as for a blocking call just begun; openList moves the state
    // on when the opener has to wait.
    context(t)->scratch = reinterpret_cast<uintptr_t>(t->scratchArray);
    context(t)->state = kAsynchFirstCall;
    return t;
  }
  static AsynchContext* context(FakeObject* t) {
    // The context is not an object of its own but lies at a fixed offset inside the thread's
    // signal event.
    return reinterpret_cast<AsynchContext*>(t->signalEvent + kSignalEventAsynchOffset);
  }
  // The open native's call for a thread.
  int32_t open(FakeObject* t, const std::u16string* name, int32_t mode, int32_t type = 1) {
    // Set on each call because the tests switch between threads. A null name asks for the type's
    // own list, which differs from an empty name: that one passes a real pointer with length 0 and
    // is refused.
    fake_->currentThreadEvent = t;
    const uint16_t* chars = name ? reinterpret_cast<const uint16_t*>(name->data()) : nullptr;
    return pim::openList(type, chars, name ? static_cast<int32_t>(name->size()) : 0, mode, context(t));
  }
  bool signalled(FakeObject* t) {
    // This tells only that the event was signalled at some point, so a test checks for false
    // before the close that should wake the waiter and for true after it.
    for (JRef e : fake_->signalOrder) {
      if (e == t->signalEvent) return true;
    }
    return false;
  }
  FakeJava* fake_ = nullptr;
  std::string folder_;
};

TEST_F(PimPortTest, OpensOfOneNameAndModeWaitForTheHolderAnotherModeDoesNot) {
  FakeObject* a = thread();
  FakeObject* b = thread();
  FakeObject* c = thread();
  int32_t first = open(a, &kContacts, 3);
  ASSERT_GT(first, 0);
  EXPECT_EQ(pim::listName(first), "Contacts");
  EXPECT_EQ(open(b, &kContacts, 3), pim::kPortPending) << "the same name and mode waits";
  EXPECT_EQ(context(b)->state, kAsynchWaitRequested);
  EXPECT_EQ(pim::waitingOpeners(), 1);
  // The waiter asks again without a name. Had the null name made a separate entry, this call would
  // have returned a handle.
  EXPECT_EQ(open(b, nullptr, 3), pim::kPortPending) << "the default list is the same list";
  int32_t readOnly = open(c, &kContacts, 1);
  EXPECT_GT(readOnly, 0) << "another mode opens at once";
  EXPECT_FALSE(signalled(b));
  pim::closeList(readOnly);
  EXPECT_FALSE(signalled(b)) << "closing another mode wakes nobody";
  pim::closeList(first);
  EXPECT_TRUE(signalled(b)) << "the holder's close wakes the waiter";
  EXPECT_EQ(pim::connectionCount(), 0) << "that close ended the last connection";
  // Stands in for the thread resuming after its signal; the second call must then take the freed
  // entry.
  context(b)->state = kAsynchWoken;
  int32_t second = open(b, &kContacts, 3);
  EXPECT_GT(second, 0) << "the woken waiter becomes the holder, though the last connection ended";
  EXPECT_NE(second, first);
  EXPECT_EQ(pim::waitingOpeners(), 0);
  EXPECT_EQ(pim::heldEntries(1), 1);
  pim::closeList(second);
  EXPECT_EQ(pim::heldEntries(1), 0);
}

TEST_F(PimPortTest, AHolderOpeningItsNameAgainLeavesOtherModesFree) {
  FakeObject* a = thread();
  FakeObject* b = thread();
  FakeObject* c = thread();
  int32_t rw = open(a, &kContacts, 3);
  int32_t ro = open(b, &kContacts, 1);
  int32_t rwAgain = open(a, &kContacts, 3);
  ASSERT_GT(rw, 0);
  ASSERT_GT(ro, 0);
  ASSERT_GT(rwAgain, 0) << "the holder of a name and mode opens a second object at once";
  // The first object closes while the same opener's second one stays open, then the read-only list
  // closes. Its entry must go although a read-write one for the same name remains; otherwise
  // thread c below would get kPortPending.
  pim::closeList(rw);
  pim::closeList(ro);
  int32_t roAgain = open(c, &kContacts, 1);
  EXPECT_GT(roAgain, 0) << "the read-only entry went with its list, so another opener does not wait";
  pim::closeList(roAgain);
  pim::closeList(rwAgain);
  EXPECT_EQ(pim::heldEntries(1), 0);
}

TEST_F(PimPortTest, RefusedOpensLeaveNoEntryAndNoWaiter) {
  FakeObject* a = thread();
  // The first two are not names of a type 1 list, and the others show that matching is exact:
  // case, a trailing space and an empty name all count.
  const std::u16string names[] = {u"Calendar", u"Events", u"contacts", u"Contacts ", u""};
  for (const std::u16string& n : names) {
    EXPECT_EQ(open(a, &n, 3), pim::kPortFailed) << std::string(n.begin(), n.end());
  }
  EXPECT_EQ(open(a, &kContacts, 3, 4), pim::kPortFailed) << "type 4";
  EXPECT_EQ(open(a, &kContacts, 0), pim::kPortFailed) << "mode 0";
  EXPECT_EQ(pim::heldEntries(1), 0);
  EXPECT_EQ(pim::waitingOpeners(), 0);
  EXPECT_EQ(pim::connectionCount(), 0) << "a refused open counts no connection";
  const std::u16string events = u"Events";
  int32_t h = open(a, &events, 2, 2);
  EXPECT_GT(h, 0) << "\"Events\" is the event list's name";
  EXPECT_EQ(pim::listKind(h), 2);
  pim::closeList(h);
}

TEST_F(PimPortTest, ConnectionsLogOnAndOffAndClosedHandlesAreRefused) {
  EXPECT_EQ(pim::openStore(), 0);
  ASSERT_NE(pim::currentStore(), nullptr);
  EXPECT_EQ(pim::currentStore()->folder(), folder_) << "the store folder setting";
  FakeObject* a = thread();
  FakeObject* b = thread();
  int32_t h = open(a, &kContacts, 3);
  // One connection comes from openStore and one from the open list. The endConnection below
  // therefore leaves one, and closeList ends that.
  EXPECT_EQ(pim::connectionCount(), 2);
  EXPECT_EQ(open(b, &kContacts, 3), pim::kPortPending);
  pim::endConnection();
  EXPECT_NE(pim::currentStore(), nullptr) << "the open list keeps the store";
  pim::closeList(h);
  EXPECT_EQ(pim::connectionCount(), 0);
  EXPECT_EQ(pim::currentStore(), nullptr) << "the last connection logs off";
  // The waiter outlives the log-off: connections are at 0 while its place is still held, and only
  // its own open and close empty the table.
  EXPECT_EQ(pim::waitingOpeners(), 1) << "the opener woken by that close keeps its place";
  context(b)->state = kAsynchWoken;
  int32_t hb = open(b, &kContacts, 3);
  EXPECT_GT(hb, 0);
  EXPECT_NE(pim::currentStore(), nullptr) << "its open logs on again";
  ASSERT_NE(pim::walkListing(hb), nullptr);
  // Puts entries into the walk so that the later check for an empty walk after reopening can fail
  // if old contents survive.
  pim::walkListing(hb)->assign({3, 9});
  pim::closeList(hb);
  EXPECT_EQ(pim::currentStore(), nullptr);
  EXPECT_EQ(pim::waitingOpeners(), 0) << "the waiting table is released once empty";
  EXPECT_EQ(pim::listKind(h), 0) << "a closed handle";
  pim::closeList(h);
  EXPECT_EQ(pim::connectionCount(), 0) << "closing twice ends nothing more";
  EXPECT_EQ(pim::listKind(h + 1), 0);
  EXPECT_EQ(pim::listKind(-5), 0);
  EXPECT_EQ(pim::walkListing(h), nullptr) << "a closed handle has no walk";
  FakeObject* c = thread();
  int32_t again = open(c, &kContacts, 3);
  EXPECT_GT(again, 0) << "a later open logs on again";
  // The old handle must stay dead even after its place is used again, or a late closeList(h) would
  // close somebody else's list.
  EXPECT_NE(again, h) << "a reused slot gets a new handle";
  EXPECT_EQ(pim::listKind(h), 0);
  ASSERT_NE(pim::walkListing(again), nullptr);
  EXPECT_TRUE(pim::walkListing(again)->empty()) << "a reused slot starts without the old list's walk";
  pim::walkListing(again)->push_back(7);
  FakeObject* d = thread();
  int32_t other = open(d, &kContacts, 1);
  ASSERT_GT(other, 0);
  EXPECT_TRUE(pim::walkListing(other)->empty()) << "each open list walks on its own";
  pim::closeList(other);
  EXPECT_NE(pim::currentStore(), nullptr);
  pim::closeList(again);
}

TEST_F(PimPortTest, ListNameRecords) {
  // A four-byte count of 1, highest byte first, then a four-byte length of 5 and the letters
  // without a terminator: 13 bytes in all.
  std::vector<uint8_t> tasks = {0, 0, 0, 1, 0, 0, 0, 5, 'T', 'a', 's', 'k', 's'};
  EXPECT_EQ(pim::listNameRecord(3), tasks);
  EXPECT_TRUE(pim::listNameRecord(0).empty());
  EXPECT_TRUE(pim::listNameRecord(4).empty());
}

// Does not use the fixture, whose SetUp sets ZELK_PIM_STORE; the default folder shows only while
// that setting is absent.
TEST(PimStoreFolder, DefaultsToThePlatformFolder) {
  unsetenv("ZELK_PIM_STORE");
  std::string root = ::testing::TempDir() + "pim_port_root";
  wce::setDataRoot(root);
  EXPECT_EQ(pim::storeFolder(), root + "/" + wce::kStateDirName + "/pim");
}

}  // namespace
