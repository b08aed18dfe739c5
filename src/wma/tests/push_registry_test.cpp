// The push registry: reading "pushlist.txt" (skip rules, bad ports and alarm digits, long
// lines), registering (forged fields refused), saving (a kill at any file change leaves the
// old list or the new one), the install bookkeeping, alarms, the filters, the SMS queue
// bound, the listener's wait, and a socket listener accepting a loopback peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net_socket.h"
#include "push_registry.h"
#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/files.h"
#include "wma_sms.h"

namespace {

int64_t gNow = 1000000;
int64_t fakeClock() { return gNow; }

// A waiter's context woken through its hook.
struct Waiter {
  AsynchContext context{};
  uint8_t scratch[kAsynchScratchSize]{};
  bool woken = false;
  Waiter() {
    context.wakeHook = &Waiter::wake;
    context.scratch = reinterpret_cast<uintptr_t>(this);
  }
  // A waiter that leaves gives its context back, as a thread leaving its loop does.
  ~Waiter() {
    if (context.cleanupHook) context.cleanupHook(&context);
  }
  static void wake(AsynchContext* c) { reinterpret_cast<Waiter*>(c->scratch)->woken = true; }
};

// Every live entry's text ('P' dropped), as a set.
std::set<std::string> entryTexts() {
  std::set<std::string> out;
  for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) {
    if (e->kind != kPushDeleted) out.insert(e->line + 1);
  }
  return out;
}

PushError reg(const char* connection, const char* filter, const char* midlet, const char* suite,
              bool runTime = false, const char* flags = "0000") {
  PushAscii c(connection), f(filter), m(midlet), s(suite), fl(flags);
  return PUSH_register(c.text(), f.text(), m.text(), s.text(), fl.text(), runTime);
}

void settle(const char* suite, bool commit, bool runTime = false) {
  PushAscii s(suite);
  PUSH_settleSuiteEntries(s.text(), commit, runTime);
}

class PushTest : public ::testing::Test {
 protected:
  wce_test::TempRoot root;

  void SetUp() override {
    ASSERT_TRUE(wce::makeDirectories(root.host("Windows/appdb")));
    PUSH_setBaseDir("/Windows/appdb/");
    PUSH_setClock(fakeClock);
    PUSH_setCurrentSuite(nullptr);
    WMA_setSpoolFolder(root.host("spool"));
    WMA_setOwnNumber("5550100");
    PUSH_loadFromText("", 0);
    gNow = 1000000;
  }
  void TearDown() override {
    PUSH_shutdown();
    PUSH_setClock(nullptr);
  }

  std::string listFile() { return wce_test::readHostFile(root.host("Windows/appdb/pushlist.txt")); }
  void writeList(const std::string& text) {
    ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/appdb/pushlist.txt"), text));
  }
};

TEST_F(PushTest, ReaderSkipsWhatIsNotAnEntryAndReadsOn) {
  std::string longFilter(600, '1');
  writeList(
      "# a comment\n"
      "Psms://\n"                                                  // shorter than 9
      "Xsocket://:5001,*,demo.A,S,0000\n"                          // not 'P'
      "Psocket://:5000,*,demo.Hello,Hello Suite,0001\n"
      "Psocket://:0,*,demo.B,S,0000\n"                             // port 0
      "Psocket://:70000,*,demo.C,S,0000\n"                         // port 70000
      "Palarm://,00000000000f424,demo.D,S,0000\n"                  // 15 digits
      "Palarm://,00000000000f42400,demo.E,S,0000\n"                // 17 digits
      "Palarm://,00000000000f4240,demo.F,S,0000\n"                 // 16 digits
      "Psms://:" + longFilter + ",*,demo.G,S,0000\n"               // a line of 512 bytes or more
      "Psms://:5002,+4477*,demo.H,S,0002\n"                        // read after the long line
      "Psocket://:5003,*,demo.I,S,0000");                          // no line feed
  PUSH_load(0);
  std::set<std::string> expected = {"socket://:5000,*,demo.Hello,Hello Suite,0001",
                                    "alarm://,00000000000f4240,demo.F,S,0000", "sms://:5002,+4477*,demo.H,S,0002"};
  EXPECT_EQ(expected, entryTexts());
  for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) {
    if (e->kind == kPushSocket) {
      EXPECT_EQ(5000u, e->portOrTimeLow);
      EXPECT_EQ(1, e->flags);
    }
    if (e->kind == kPushSms) {
      EXPECT_EQ(2, e->flags);
    }
    if (e->kind == kPushAlarm) {
      EXPECT_EQ(1000000, static_cast<int64_t>(e->portOrTimeLow));
    }
  }
}

TEST_F(PushTest, ForgedFieldsAreRefusedAndNothingIsStored) {
  struct Case {
    const char* connection;
    const char* filter;
    const char* midlet;
    const char* suite;
  } cases[] = {
      {"socket://:5000,*,evil.M,Other,0001\nPsocket://:6000", "*", "demo.M", "S"},
      {"socket://:5000", "*,evil.M,Other", "demo.M", "S"},
      {"socket://:5000", "*", "demo.M\nPsocket://:6000,*,evil.M,Other,0001", "S"},
      {"socket://:5000", "*", "demo.M", "S\r"},
      {"socket://:5000", "*", "demo.M", "S,0001"},
      {"socket://:5000", "*\x7f", "demo.M", "S"},
      {"socket://:50a0", "*", "demo.M", "S"},
      {"socket://:", "*", "demo.M", "S"},
      {"sms://:5000 ", "*", "demo.M", "S"},
      {"datagram://:5000", "*", "demo.M", "S"},
      {"SOCKET://:5000", "*", "demo.M", "S"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kPushConnectionNotFound, reg(c.connection, c.filter, c.midlet, c.suite)) << c.connection << c.midlet;
  }
  // A NUL and a character beyond ASCII, which plain C strings cannot carry.
  std::u16string withNul = u"demo.M";
  withNul += char16_t(0);
  std::u16string wide = u"demo.\u0141";
  for (const std::u16string& m : {withNul, wide}) {
    PushAscii c("socket://:5000"), f("*"), s("S"), fl("0000");
    PushText mt{reinterpret_cast<const uint16_t*>(m.data()), static_cast<int32_t>(m.size())};
    EXPECT_EQ(kPushConnectionNotFound, PUSH_register(c.text(), f.text(), mt, s.text(), fl.text(), false));
  }
  EXPECT_TRUE(entryTexts().empty());
  settle("S", true);
  settle("Other", true);
  EXPECT_EQ(0, PUSH_listAllEntries(nullptr, 0));
}

TEST_F(PushTest, PortsAreChecked) {
  EXPECT_EQ(kPushIllegalArgument, reg("socket://:0", "*", "demo.M", "S"));
  EXPECT_EQ(kPushIllegalArgument, reg("socket://:70000", "*", "demo.M", "S"));
  EXPECT_EQ(kPushOk, reg("socket://:65535", "*", "demo.M", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:0", "*", "demo.M", "S"));
}

TEST_F(PushTest, ALineThatWouldNotFitIsRefusedAndOneThatFitsSurvivesASave) {
  std::string prefix = "Psocket://:5000,", suffix = ",demo.M,S,0000";
  std::string fits(kPushLineLimit - 2 - prefix.size() - suffix.size(), '1');
  EXPECT_EQ(kPushIllegalArgument, reg("socket://:5000", (fits + "1").c_str(), "demo.M", "S"));
  EXPECT_EQ(kPushOk, reg("socket://:5000", fits.c_str(), "demo.M", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:5001", "*", "demo.N", "S"));
  settle("S", true);
  std::set<std::string> saved = entryTexts();
  PUSH_load(0);
  EXPECT_EQ(saved, entryTexts());
  EXPECT_EQ(2u, saved.size());
}

TEST_F(PushTest, SaveThenLoadGivesTheLiveEntriesInReverseOrder) {
  ASSERT_EQ(kPushOk, reg("socket://:5000", "*", "demo.A", "S"));
  ASSERT_EQ(kPushOk, reg("sms://:5001", "+44*", "demo.B", "S"));
  ASSERT_EQ(kPushOk, reg("sms://:5002", "*", "demo.C", "S"));
  settle("S", true);
  PushAscii gone("sms://:5001"), suite("S");
  PushError error;
  EXPECT_EQ(1, PUSH_unregister(gone.text(), suite.text(), &error));
  PUSH_markSuiteEntries(PushAscii("none").text(), false);  // saves the dirty list
  EXPECT_EQ("Psms://:5002,*,demo.C,S,0000\nPsocket://:5000,*,demo.A,S,0000\n", listFile());
  PUSH_load(0);
  std::vector<std::string> order;
  for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) order.push_back(e->line + 1);
  EXPECT_EQ((std::vector<std::string>{"socket://:5000,*,demo.A,S,0000", "sms://:5002,*,demo.C,S,0000"}), order);
}

TEST_F(PushTest, RegisteringTwiceAtRunTimeAndUnregisteringAnotherSuitesEntryFail) {
  ASSERT_EQ(kPushOk, reg("sms://:5000", "+4477*", "demo.A", "S", true));
  EXPECT_EQ(kPushIOException, reg("sms://:5000", "+4477*", "demo.A", "S", true));
  PushError error;
  EXPECT_EQ(0, PUSH_unregister(PushAscii("sms://:5000").text(), PushAscii("T").text(), &error));
  EXPECT_EQ(kPushSecurity, error);
  EXPECT_EQ(0, PUSH_unregister(PushAscii("sms://:5999").text(), PushAscii("S").text(), &error));
  EXPECT_EQ(kPushOk, error);
}

// Registration states through install, update and failure, as the installer drives them.
TEST_F(PushTest, InstallBookkeeping) {
  struct Step {
    const char* what;
    std::set<std::string> after;
  };
  ASSERT_EQ(kPushOk, reg("socket://:5000", "*", "demo.A", "S"));
  ASSERT_EQ(kPushOk, reg("sms://:5001", "*", "demo.B", "S"));
  settle("S", true);
  EXPECT_EQ(2u, entryTexts().size());
  // An update declares one entry again unchanged, changes the other's MIDlet and adds one: the
  // failed update keeps the old ones and drops the new.
  PUSH_markSuiteEntries(PushAscii("S").text(), true);
  EXPECT_EQ(kPushOk, reg("socket://:5000", "*", "demo.A", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:5001", "*", "demo.B2", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:5003", "*", "demo.C", "S"));
  EXPECT_EQ(kPushIOException, reg("socket://:5000", "*", "demo.A", "T"));  // another suite's
  settle("S", false);
  std::set<std::string> old = {"socket://:5000,*,demo.A,S,0000", "sms://:5001,*,demo.B,S,0000"};
  EXPECT_EQ(old, entryTexts());
  for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) EXPECT_EQ(0, e->registrationState);
  // The same update committed: the unchanged entry stays, the changed one is replaced.
  PUSH_markSuiteEntries(PushAscii("S").text(), true);
  EXPECT_EQ(kPushOk, reg("socket://:5000", "*", "demo.A", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:5001", "*", "demo.B2", "S"));
  EXPECT_EQ(kPushOk, reg("sms://:5003", "*", "demo.C", "S"));
  settle("S", true);
  std::set<std::string> updated = {"socket://:5000,*,demo.A,S,0000", "sms://:5001,*,demo.B2,S,0000",
                                   "sms://:5003,*,demo.C,S,0000"};
  EXPECT_EQ(updated, entryTexts());
  PUSH_load(0);
  EXPECT_EQ(updated, entryTexts());
  // Removal deletes them all.
  PUSH_markSuiteEntries(PushAscii("S").text(), false);
  EXPECT_TRUE(entryTexts().empty());
  EXPECT_EQ("", listFile());
  // A run-time registration not confirmed is gone after the Java side ends.
  EXPECT_EQ(kPushOk, reg("sms://:5004", "*", "demo.D", "S", true));
  PUSH_resetAfterRestart();
  EXPECT_TRUE(entryTexts().empty());
}

TEST_F(PushTest, AlarmsAddMoveAndCancel) {
  PushAscii text("demo.A,S,0000");
  int64_t previous = -1;
  EXPECT_EQ(kPushOk, PUSH_registerAlarm(text.text(), 0, &previous));
  EXPECT_EQ(0, previous);
  EXPECT_TRUE(entryTexts().empty());
  EXPECT_EQ(kPushOk, PUSH_registerAlarm(text.text(), 0x123456789abLL, &previous));
  EXPECT_EQ(0, previous);
  EXPECT_EQ((std::set<std::string>{"alarm://,00000123456789ab,demo.A,S,0000"}), entryTexts());
  EXPECT_EQ(kPushOk, PUSH_registerAlarm(text.text(), 0x200, &previous));
  EXPECT_EQ(0x123456789abLL, previous);
  EXPECT_EQ((std::set<std::string>{"alarm://,0000000000000200,demo.A,S,0000"}), entryTexts());
  EXPECT_EQ(kPushOk, PUSH_registerAlarm(text.text(), 0, &previous));
  EXPECT_EQ(0x200, previous);
  EXPECT_TRUE(entryTexts().empty());
  EXPECT_EQ(kPushIllegalArgument, PUSH_registerAlarm(PushAscii("demo.A,S\nPsocket://:1,*,x,y,0001").text(), 5, &previous));
}

TEST_F(PushTest, TheWaitFollowsAlarmsAndAPendingDeliveryReturnsAtOnce) {
  PushAscii far("demo.Far,S,0000"), soon("demo.Soon,S,0000");
  int64_t previous;
  ASSERT_EQ(kPushOk, PUSH_registerAlarm(far.text(), gNow + 0x80000000LL, &previous));
  Waiter w;
  EXPECT_EQ(nullptr, PUSH_waitForPushIn(&w.context, false));
  EXPECT_EQ(kAsynchWaitRequested, w.context.state);
  EXPECT_EQ(5000, w.context.timeout);
  ASSERT_EQ(kPushOk, PUSH_registerAlarm(soon.text(), gNow + 1200, &previous));
  EXPECT_TRUE(w.woken);  // a changed alarm wakes the listener
  w.context.state = kAsynchIdle;
  EXPECT_EQ(nullptr, PUSH_waitForPushIn(&w.context, false));
  EXPECT_EQ(1200, w.context.timeout);
  gNow += 1200;
  w.context.state = kAsynchIdle;
  PushEntry* due = PUSH_waitForPushIn(&w.context, false);
  ASSERT_NE(nullptr, due);
  EXPECT_EQ(std::string("alarm://,00000000000f46f0,demo.Soon,S,0000"), due->line + 1);
  EXPECT_EQ(due, PUSH_pendingDelivery());
  w.context.state = kAsynchIdle;
  w.context.timeout = 0;
  EXPECT_EQ(nullptr, PUSH_waitForPushIn(&w.context, false));  // pending: no wait is set
  EXPECT_EQ(kAsynchIdle, w.context.state);
  PUSH_acknowledgeLaunch(due);
  EXPECT_EQ(nullptr, PUSH_pendingDelivery());
  EXPECT_EQ(kPushDeleted, due->kind);
}

TEST_F(PushTest, Filters) {
  struct Case {
    const char* filter;
    const char* text;
    bool socketPasses;
    bool smsPasses;
  } cases[] = {
      {"192.168.*.1", "192.168.10.1", true, true},
      {"192.168.*.1", "192.168.1.21", false, false},  // '*' stops at the first '.' for sockets
      {"*12", "1312", false, true},                   // only the SMS filter tries later positions
      {"*", "10.0.0.7", true, true},
      {"192.168.0.?", "192.168.0.5", true, true},
      {"192.168.0.?", "192.168.0.55", false, false},
      {"*?", "1.2.3.4", false, true},
      {"+4477*", "+447712345", true, true},
      {"+4477*", "+4478", false, false},
      {"+4477*", "4477123", false, false},
      {"**1", "+441", false, true},                    // runs of '*' are one for SMS only
      {"*", "", true, true},
      {"?", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.socketPasses, PUSH_matchSocketFilter(c.filter, c.text)) << c.filter << " " << c.text;
    EXPECT_EQ(c.smsPasses, PUSH_matchSmsFilter(c.filter, c.text)) << c.filter << " " << c.text;
  }
}

WmaMessage* message(int32_t port, const char* sender, uint8_t tag) {
  WmaMessage* m = new WmaMessage();
  std::snprintf(m->sender, sizeof(m->sender), "%s", sender);
  m->senderLength = static_cast<int32_t>(std::strlen(sender));
  m->destinationPort = port;
  m->payload = new uint8_t[1]{tag};
  m->payloadLength = 1;
  return m;
}

TEST_F(PushTest, TheQueueHoldsTwentyAndTheFilterChoosesSenders) {
  ASSERT_EQ(kPushOk, reg("sms://:5000", "+4477*", "demo.A", "S"));
  settle("S", true);
  PushEntry* e = PUSH_firstEntry();
  ASSERT_EQ(5, e->runState);
  PUSH_queueSms(message(5000, "+4478000", 99));
  EXPECT_EQ(0, PUSH_queueLength(e));
  for (uint8_t i = 1; i <= 21; ++i) PUSH_queueSms(message(5000, "+447700", i));
  EXPECT_EQ(20, PUSH_queueLength(e));
  EXPECT_EQ(2, e->queue->payload[0]);  // the first one went
  EXPECT_EQ(6, e->runState);
  PushEntry* found = nullptr;
  EXPECT_EQ(kPushFound, PUSH_nextDelivery(false, false, &found));
  EXPECT_EQ(e, found);
  // Claimed by the suite's own connection, the messages come out in order.
  PushError error;
  EXPECT_EQ(nullptr, PUSH_claimEntry(kPushSms, 5000, &error));
  EXPECT_EQ(kPushIOException, error);  // no running suite
  PUSH_setCurrentSuite("S");
  EXPECT_EQ(e, PUSH_claimEntry(kPushSms, 5000, &error));
  EXPECT_EQ(nullptr, PUSH_claimEntry(kPushSms, 5000, &error));
  EXPECT_EQ(kPushConnectionNotFound, error);
  for (uint8_t i = 2; i <= 21; ++i) {
    WmaMessage* m = PUSH_takeMessage(e);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(i, m->payload[0]);
    WMA_freeMessage(m);
  }
  EXPECT_EQ(nullptr, PUSH_takeMessage(e));
  EXPECT_EQ(5, e->runState);
}

// A message sent before the entry is armed (the receiver was not running) is read by the arm
// itself and must leave the entry deliverable, not be buried under the listening state.
TEST_F(PushTest, AMessageWaitingWhenTheEntryIsArmedIsDelivered) {
  PushAscii number("5550100"), text("sent before the start");
  ASSERT_EQ(1, WMA_sendText(number.text().chars, number.text().length, -1, 5000, kWmaGsm, text.text().chars,
                            text.text().length));
  ASSERT_EQ(kPushOk, reg("sms://:5000", "*", "demo.A", "S"));
  settle("S", true);
  PushEntry* e = PUSH_firstEntry();
  EXPECT_EQ(1, PUSH_queueLength(e));
  EXPECT_EQ(6, e->runState);
  PushEntry* found = nullptr;
  EXPECT_EQ(kPushFound, PUSH_nextDelivery(false, false, &found));
  EXPECT_EQ(e, found);
}

// Saves the list once while the kill point is armed at change n; the child's exit status.
int saveUnderKill(int n) {
  pid_t pid = fork();
  if (pid == 0) {
    wce::armKillPoint(n);
    reg("sms://:6000", "*", "demo.New", "S");
    reg("socket://:6001", "*", "demo.New2", "S");
    settle("S", true);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(PushTest, AKillDuringASaveLeavesTheOldListOrTheNew) {
  ASSERT_EQ(kPushOk, reg("socket://:5000", "*", "demo.Old", "S"));
  settle("S", true);
  const std::string old = listFile();
  ASSERT_EQ("Psocket://:5000,*,demo.Old,S,0000\n", old);
  const std::string fresh =
      "Psocket://:6001,*,demo.New2,S,0000\nPsms://:6000,*,demo.New,S,0000\nPsocket://:5000,*,demo.Old,S,0000\n";
  int killed = 0;
  for (int n = 1; n < 50; ++n) {
    int status = saveUnderKill(n);
    std::string now = listFile();
    EXPECT_TRUE(now == old || now == fresh) << "kill at change " << n << ": " << now;
    if (WIFEXITED(status)) {
      EXPECT_EQ(fresh, now);
      break;
    }
    ++killed;
    ASSERT_TRUE(wce_test::writeHostFile(root.host("Windows/appdb/pushlist.txt"), old));
  }
  EXPECT_GE(killed, 2);
}

// A free loopback port of the host, for the listener.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
  socklen_t len = sizeof(sa);
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

// Connects a plain host socket to the port; the descriptor.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
  return fd;
}

// Runs timer passes until the entry reaches the run state or 5 s pass.
bool pumpUntil(PushEntry* e, int state) {
  for (int i = 0; i < 500 && e->runState != state; ++i) {
    Zelk_runTimers();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return e->runState == state;
}

TEST_F(PushTest, ASocketListenerAcceptsAPeerThatPassesTheFilter) {
  for (const char* filter : {"192.168.*.1", "127.0.*.1"}) {
    int port = freePort();
    std::string connection = "socket://:" + std::to_string(port);
    ASSERT_EQ(kPushOk, reg(connection.c_str(), filter, "demo.A", "S"));
    settle("S", true);
    PushEntry* e = PUSH_firstEntry();
    ASSERT_TRUE(pumpUntil(e, 5)) << "listening on " << port;
    Waiter w;
    EXPECT_EQ(nullptr, PUSH_waitForPushIn(&w.context, false));
    int peer = connectTo(port);
    bool passes = std::string(filter) == "127.0.*.1";
    if (passes) {
      EXPECT_TRUE(pumpUntil(e, 6));
      EXPECT_TRUE(w.woken);
      w.context.state = kAsynchIdle;
      EXPECT_EQ(e, PUSH_waitForPushIn(&w.context, false));
      PUSH_finishDelivery(e);  // declined: the connection closes and the listener listens again
      EXPECT_EQ(-1, e->acceptedSocket);
      EXPECT_TRUE(pumpUntil(e, 5));
    } else {
      // Refused peers are closed: the peer sees the end of its stream.
      char byte;
      for (int i = 0; i < 100; ++i) {
        Zelk_runTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(0, recv(peer, &byte, 1, MSG_DONTWAIT));
      EXPECT_EQ(5, e->runState);
    }
    close(peer);
    PushError error;
    EXPECT_EQ(1, PUSH_unregister(PushAscii(connection.c_str()).text(), PushAscii("S").text(), &error));
  }
}

// A MIDlet's server connection claims its suite's socket entry: it takes each accepted peer
// (waking its waiter), the entry listens again for the next, and a release hands the port back.
TEST_F(PushTest, AClaimedSocketEntryHandsItsPeersToTheApplication) {
  int port = freePort();
  std::string connection = "socket://:" + std::to_string(port);
  ASSERT_EQ(kPushOk, reg(connection.c_str(), "127.0.0.1", "demo.A", "S"));
  settle("S", true);
  PushEntry* e = PUSH_firstEntry();
  ASSERT_TRUE(pumpUntil(e, 5));
  PushError error = kPushOk;
  PUSH_setCurrentSuite("Other");
  EXPECT_EQ(nullptr, PUSH_claimEntry(kPushSocket, port, &error));
  EXPECT_EQ(kPushIOException, error) << "another suite's port";
  PUSH_setCurrentSuite("S");
  ASSERT_EQ(e, PUSH_claimEntry(kPushSocket, port, &error));
  EXPECT_EQ(nullptr, PUSH_claimEntry(kPushSocket, port, &error));
  EXPECT_EQ(kPushConnectionNotFound, error) << "claimed twice";
  int socket = -1;
  EXPECT_EQ(0, PUSH_takeAccepted(e, &socket)) << "no peer yet";
  for (int round = 0; round < 2; ++round) {
    Waiter w;
    PUSH_waitOnEntry(&w.context, e);
    int peer = connectTo(port);
    ASSERT_TRUE(pumpUntil(e, 6));
    EXPECT_TRUE(w.woken) << "the application's wait ends, round " << round;
    ASSERT_EQ(1, PUSH_takeAccepted(e, &socket));
    ASSERT_GE(socket, 0);
    EXPECT_EQ(-1, e->acceptedSocket) << "the peer now belongs to the application";
    char sent = static_cast<char>('a' + round), got = 0;
    ASSERT_EQ(1, send(peer, &sent, 1, 0));
    for (int i = 0; i < 200 && recv(socket, &got, 1, MSG_DONTWAIT) != 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sent, got) << "the taken socket is the peer's";
    NET_closeNow(socket);
    close(peer);
    EXPECT_TRUE(pumpUntil(e, 5)) << "listening again after round " << round;
  }
  EXPECT_TRUE(PUSH_releaseFromApp(e));
  EXPECT_EQ(-1, PUSH_takeAccepted(e, &socket)) << "released: no longer the application's";
  EXPECT_EQ(-1, socket);
  PUSH_setCurrentSuite(nullptr);
}

}  // namespace
