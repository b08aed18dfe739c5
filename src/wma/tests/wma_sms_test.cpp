// The SMS layer over the spool folder: segment counts, the headers and references of sent
// texts, datagram chunks, refused numbers, the bounded header and record readers, joining on
// read, ports and push, and two processes with their own numbers exchanging messages
// through one folder (the receiver starting after the sender has gone).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "push_registry.h"
#include "test_root.h"
#include "wce/dataroot.h"
#include "wma_sms.h"

namespace {

int64_t gNow = 1700000000000LL;
int64_t fakeClock() { return gNow; }

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
const uint16_t* units(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.data()); }

int32_t sendText(const std::string& to, int32_t localPort, int32_t port, int32_t type, const std::u16string& text) {
  std::u16string n = u16(to);
  return WMA_sendText(units(n), static_cast<int32_t>(n.size()), localPort, port, type, units(text),
                      static_cast<int32_t>(text.size()));
}

int32_t sendBytes(const std::string& to, int32_t localPort, int32_t port, const std::vector<uint8_t>& bytes) {
  std::u16string n = u16(to);
  return WMA_sendDatagram(units(n), static_cast<int32_t>(n.size()), localPort, port, bytes.data(),
                          static_cast<int32_t>(bytes.size()));
}

class WmaTest : public ::testing::Test {
 protected:
  wce_test::TempRoot root;

  void SetUp() override {
    WMA_setSpoolFolder(root.host("spool"));
    WMA_setOwnNumber("5550100");
    WMA_setClock(fakeClock);
    PUSH_setClock(fakeClock);
    PUSH_setBaseDir("/Windows/appdb/");
    ASSERT_TRUE(wce::makeDirectories(root.host("Windows/appdb")));
    PUSH_loadFromText("", 0);
    PUSH_setCurrentSuite(nullptr);
  }
  void TearDown() override {
    WMA_releaseAppPorts();
    PUSH_shutdown();
  }

  // The records in a number's folder, oldest first.
  std::vector<WmaRecord> records(const std::string& number) {
    std::string folder = root.host("spool/" + number);
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<WmaRecord> out;
    for (const std::string& name : names) {
      std::string bytes = wce_test::readHostFile(folder + "/" + name);
      WmaRecord r;
      EXPECT_TRUE(WMA_decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &r)) << name;
      out.push_back(r);
    }
    return out;
  }

  // Receives one message (null when none waits), as the Java receive thread would.
  WmaMessage* receive() {
    AsynchContext c{};
    c.state = kAsynchFirstCall;
    WmaMessage* m = WMA_receiveIn(&c);
    if (c.cleanupHook) c.cleanupHook(&c);
    return m;
  }
};

TEST(WmaSegments, CountsByTypeAndPort) {
  struct Case {
    int32_t length, port, type, segments, units;
  } cases[] = {
      {160, -1, 0, 1, 160}, {161, -1, 0, 2, 152}, {304, -1, 0, 2, 152}, {305, -1, 0, 3, 152},
      {152, 5000, 0, 1, 152}, {153, 5000, 0, 2, 145}, {140, -1, 1, 1, 140}, {300, 5000, 1, 3, 127},
      {70, -1, 2, 1, 70}, {71, -1, 2, 2, 66}, {66, 0, 2, 1, 66}, {67, 0, 2, 2, 63}, {10, -1, 3, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t units = -1;
    EXPECT_EQ(c.segments, WMA_countSegments(c.length, c.port, c.type, &units)) << c.length << "/" << c.port;
    EXPECT_EQ(c.units, units) << c.length << "/" << c.port;
  }
}

TEST_F(WmaTest, AThreeSegmentTextToAPortSharesOneReference) {
  WMA_setNextReference(7);
  std::u16string text(300, u'a');
  ASSERT_EQ(1, sendText("5550199", -1, 5000, kWmaGsm, text));
  std::vector<WmaRecord> rs = records("5550199");
  ASSERT_EQ(3u, rs.size());
  size_t payload = 0;
  for (uint8_t seq = 1; seq <= 3; ++seq) {
    const WmaRecord& r = rs[seq - 1];
    EXPECT_EQ((std::vector<uint8_t>{5, 4, 0x13, 0x88, 0xFF, 0xFF, 0, 3, 7, 3, seq}), r.header);
    EXPECT_EQ("5550100", r.sender);
    EXPECT_EQ(gNow, r.time);
    payload += r.payload.size();
  }
  EXPECT_EQ(290u, rs[0].payload.size());  // 145 characters, two bytes each
  EXPECT_EQ(600u, payload);
  EXPECT_EQ(8, WMA_nextReference());
}

TEST_F(WmaTest, HeadersOfOneSegmentAndOfTextsWithoutPort) {
  WMA_setNextReference(9);
  ASSERT_EQ(1, sendText("1", 16000, 5000, kWmaUcs2, u"\u0141ódź"));
  ASSERT_EQ(1, sendText("2", -1, -1, kWmaGsm, u"hello"));
  ASSERT_EQ(1, sendText("3", -1, -1, kWmaGsm, std::u16string(161, u'x')));
  EXPECT_EQ((std::vector<uint8_t>{5, 4, 0x13, 0x88, 0x3E, 0x80}), records("1")[0].header);
  EXPECT_EQ((std::vector<uint8_t>{0x41, 0x01, 0xF3, 0x00, 0x64, 0x00, 0x7A, 0x01}), records("1")[0].payload);
  EXPECT_TRUE(records("2")[0].header.empty());
  EXPECT_EQ((std::vector<uint8_t>{0, 3, 11, 2, 2}), records("3")[1].header);
}

TEST_F(WmaTest, ReferencesRunFromOneTo254) {
  WMA_setNextReference(253);
  ASSERT_EQ(1, sendText("1", -1, -1, kWmaGsm, std::u16string(200, u'x')));
  ASSERT_EQ(1, sendText("2", -1, -1, kWmaGsm, std::u16string(200, u'x')));
  ASSERT_EQ(1, sendText("3", -1, -1, kWmaGsm, std::u16string(200, u'x')));
  EXPECT_EQ(253, records("1")[0].header[2]);
  EXPECT_EQ(254, records("2")[0].header[2]);
  EXPECT_EQ(1, records("3")[0].header[2]);
}

TEST_F(WmaTest, DatagramsGoInChunksAndLongOrForeignNumbersAreRefused) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(1, sendBytes("+4477", 6000, 5000, bytes));
  std::vector<WmaRecord> rs = records("+4477");
  ASSERT_EQ(3u, rs.size());
  EXPECT_EQ(127u, rs[0].payload.size());
  EXPECT_EQ(127u, rs[1].payload.size());
  EXPECT_EQ(46u, rs[2].payload.size());
  EXPECT_EQ(rs[0].reference, rs[2].reference);
  EXPECT_EQ(3, rs[2].sequence);
  EXPECT_EQ(6000, rs[0].sourcePort);
  EXPECT_EQ(-1, sendBytes(std::string(64, '1'), 0, 5000, bytes));
  EXPECT_EQ(1, sendBytes(std::string(63, '1'), 0, 5000, bytes));
  for (const char* bad : {"", "+", "12+3", "../x", "1/2", "12 3"}) {
    EXPECT_EQ(-1, sendBytes(bad, 0, 5000, bytes)) << bad;
    EXPECT_EQ(-1, sendText(bad, 0, 5000, kWmaGsm, u"x")) << bad;
  }
  EXPECT_EQ(-1, sendText(std::string(256, '1'), -1, -1, kWmaGsm, u"x"));
  EXPECT_EQ(-1, sendText("1", -1, -1, kWmaGsm, std::u16string(152 * 255 + 1, u'x')));
}

TEST(WmaHeader, ElementsAreBoundedByTheHeader) {
  struct Case {
    std::vector<uint8_t> header;
    bool ok;
    int32_t destination, source, reference, total, sequence;
  } cases[] = {
      {{}, true, -1, -1, -1, 1, 1},
      {{5, 4, 0x13, 0x88, 0xFF, 0xFF}, true, 5000, 65535, -1, 1, 1},
      {{4, 2, 80, 81, 0, 3, 9, 2, 1}, true, 80, 81, 9, 2, 1},
      {{8, 4, 1, 2, 3, 3, 0x24, 1, 0}, true, -1, -1, 258, 3, 3},  // an unknown element skipped
      {{5, 4, 0x13, 0x88}, false, -1, -1, -1, 1, 1},           // the element runs past the header
      {{0, 3, 1, 2}, false, -1, -1, -1, 1, 1},
      {{0x24, 200, 1}, false, -1, -1, -1, 1, 1},
      {{5}, false, -1, -1, -1, 1, 1},
      {{0, 3, 1, 0, 1}, false, -1, -1, -1, 1, 1},             // total 0
      {{0, 3, 1, 2, 3}, false, -1, -1, -1, 1, 1},             // sequence beyond the total
      {{5, 2, 1, 2}, false, -1, -1, -1, 1, 1},                // a port element of the wrong size
  };
  for (const Case& c : cases) {
    WmaHeaderInfo info;
    bool ok = WMA_parseHeader(c.header.data(), c.header.size(), &info);
    EXPECT_EQ(c.ok, ok) << testing::PrintToString(c.header);
    if (!ok || !c.ok) continue;
    EXPECT_EQ(c.destination, info.destinationPort);
    EXPECT_EQ(c.source, info.sourcePort);
    EXPECT_EQ(c.reference, info.reference);
    EXPECT_EQ(c.total, info.total);
    EXPECT_EQ(c.sequence, info.sequence);
  }
  std::vector<uint8_t> tooLong(141, 0x24);
  WmaHeaderInfo info;
  EXPECT_FALSE(WMA_parseHeader(tooLong.data(), tooLong.size(), &info));
}

TEST(WmaRecordFormat, EveryLengthIsBoundedByTheBytesThatFollow) {
  WmaRecord r;
  r.kind = 2;
  r.encoding = 0;
  r.time = 1234;
  r.sender = "+4477";
  r.header = {0, 3, 1, 2, 1};
  r.payload = {'h', 0, 'i', 0};
  std::vector<uint8_t> bytes = WMA_encodeRecord(r);
  WmaRecord back;
  ASSERT_TRUE(WMA_decodeRecord(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(r.sender, back.sender);
  EXPECT_EQ(r.header, back.header);
  EXPECT_EQ(r.payload, back.payload);
  for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(WMA_decodeRecord(bytes.data(), cut, &back)) << cut;
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(WMA_decodeRecord(longer.data(), longer.size(), &back));
  // Lengths beyond their limits, a sender with a line feed, an odd text payload.
  struct Mutation {
    void (*apply)(WmaRecord&);
  } mutations[] = {
      {[](WmaRecord& m) { m.sender.assign(257, '1'); }},
      {[](WmaRecord& m) { m.header.assign(141, 0x24); }},
      {[](WmaRecord& m) { m.payload.assign(514, 0); }},
      {[](WmaRecord& m) { m.sender = "1\n2"; }},
      {[](WmaRecord& m) { m.payload.push_back(0); }},
      {[](WmaRecord& m) { m.sequence = 3; }},
      {[](WmaRecord& m) { m.kind = 3; }},
      {[](WmaRecord& m) { m.destinationPort = 70000; }},
  };
  for (const Mutation& mu : mutations) {
    WmaRecord m = r;
    mu.apply(m);
    std::vector<uint8_t> b = WMA_encodeRecord(m);
    EXPECT_FALSE(WMA_decodeRecord(b.data(), b.size(), &back));
  }
}

TEST_F(WmaTest, ATextInThreeSegmentsArrivesWholeAndBadRecordsAreDropped) {
  int32_t error;
  ASSERT_EQ(1, WMA_openPort(5000, 0, &error));
  ASSERT_TRUE(wce::makeDirectories(root.host("spool/5550100")));
  // Outside input first in the folder: a record that lies about its lengths, a huge file.
  ASSERT_TRUE(wce_test::writeHostFile(root.host("spool/5550100/0000000000000000-1-1.sms"),
                                      std::string("ZSM1\x02\x00\x01\x01", 8) + std::string(20, '\xff')));
  ASSERT_TRUE(wce_test::writeHostFile(root.host("spool/5550100/0000000000000000-1-2.sms"), std::string(5000, 'Z')));
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char16_t>(u'a' + i % 26);
  ASSERT_EQ(1, sendText("5550100", 16001, 5000, kWmaGsm, text));
  WmaMessage* m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(600u, m->payloadLength);
  std::u16string got;
  for (uint32_t i = 0; i < m->payloadLength; i += 2) got += static_cast<char16_t>(m->payload[i] | (m->payload[i + 1] << 8));
  EXPECT_EQ(text, got);
  EXPECT_EQ("5550100", std::string(m->sender, m->senderLength));
  EXPECT_EQ(5000, m->destinationPort);
  EXPECT_EQ(16001, m->sourcePort);
  EXPECT_EQ(gNow, m->time);
  WMA_freeMessage(m);
  EXPECT_TRUE(records("5550100").empty());  // the bad records went too
  EXPECT_EQ(nullptr, receive());
}

TEST_F(WmaTest, AnIncompleteTextWaitsForItsLastSegment) {
  int32_t error;
  ASSERT_EQ(1, WMA_openPort(5000, 0, &error));
  ASSERT_EQ(1, sendText("5550100", -1, 5000, kWmaGsm, std::u16string(300, u'x')));
  std::string folder = root.host("spool/5550100");
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  std::string last = wce_test::readHostFile(folder + "/" + names[2]);
  unlink((folder + "/" + names[2]).c_str());
  ASSERT_EQ(1, sendText("5550100", -1, 5000, kWmaGsm, u"alone"));
  WmaMessage* m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(10u, m->payloadLength);  // the later, complete message comes first
  WMA_freeMessage(m);
  EXPECT_EQ(nullptr, receive());
  ASSERT_TRUE(wce_test::writeHostFile(folder + "/" + names[2], last));
  m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(600u, m->payloadLength);
  WMA_freeMessage(m);
}

TEST_F(WmaTest, AMessageForAPortNobodyOpenedIsGone) {
  int32_t error;
  ASSERT_EQ(1, WMA_openPort(5000, 0, &error));
  ASSERT_EQ(1, sendText("5550100", -1, 5001, kWmaGsm, u"lost"));
  ASSERT_EQ(1, sendText("5550100", -1, 5000, kWmaGsm, u"kept"));
  WmaMessage* m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(5000, m->destinationPort);
  WMA_freeMessage(m);
  EXPECT_EQ(nullptr, receive());
  EXPECT_TRUE(records("5550100").empty());
}

TEST_F(WmaTest, AMessageForAPushPortIsQueuedDeliveredAndClaimed) {
  PushAscii c("sms://:5000"), f("*"), midlet("demo.A"), suite("S"), flags("0000");
  ASSERT_EQ(kPushOk, PUSH_register(c.text(), f.text(), midlet.text(), suite.text(), flags.text(), false));
  PUSH_settleSuiteEntries(suite.text(), true, false);
  EXPECT_EQ(1, WMA_registrationCount());
  ASSERT_EQ(1, sendText("5550100", -1, 5000, kWmaGsm, u"push me"));
  AsynchContext listener{};
  PushEntry* e = PUSH_waitForPushIn(&listener, false);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(1, PUSH_queueLength(e));
  listener.state = kAsynchIdle;
  EXPECT_EQ(nullptr, PUSH_waitForPushIn(&listener, false));  // pending
  EXPECT_EQ(kAsynchIdle, listener.state);
  PUSH_acknowledgeLaunch(e);
  // The launched MIDlet opens its server connection on the port and claims the entry.
  int32_t error;
  EXPECT_EQ(0, WMA_openPort(5000, 0, &error));
  EXPECT_EQ(kPushIOException, error);  // no running suite
  PUSH_setCurrentSuite("S");
  EXPECT_EQ(1, WMA_openPort(5000, 0, &error));
  WmaMessage* m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(14u, m->payloadLength);
  WMA_freeMessage(m);
  EXPECT_EQ(0, WMA_openPort(5000, 0, &error));
  EXPECT_EQ(kPushConnectionNotFound, error);
  WMA_releaseAppPorts();
  EXPECT_EQ(1, WMA_registrationCount());
  EXPECT_EQ(0u, e->openedByApplication);
}

// Sends as number from, in a process of its own, then ends.
void sendFromOtherProcess(const std::string& from, const std::string& to) {
  pid_t pid = fork();
  if (pid == 0) {
    WMA_setOwnNumber(from);
    int ok = sendText(to, 7000, 5000, kWmaGsm, u"gsm text") == 1 &&
             sendText(to, 7000, 5001, kWmaUcs2, u"\u0141\u0105ka") == 1 &&
             sendBytes(to, 7000, 5002, std::vector<uint8_t>(200, 0xAB)) == 1 &&
             sendText(to, -1, 5000, kWmaGsm, std::u16string(400, u'z')) == 1;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(WmaTest, TwoInstancesExchangeThroughOneFolder) {
  sendFromOtherProcess("+15550001", "+15550002");
  // The receiver starts after the sender has ended.
  WMA_setOwnNumber("+15550002");
  int32_t error;
  for (int32_t port : {5000, 5001, 5002}) ASSERT_EQ(1, WMA_openPort(port, 0, &error));
  // Ports are served in turn; each port's messages come in the order they were sent.
  std::map<int32_t, std::vector<std::pair<int, uint32_t>>> byPort;
  for (int i = 0; i < 4; ++i) {
    WmaMessage* m = receive();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("+15550001", std::string(m->sender, m->senderLength));
    byPort[m->destinationPort].push_back({m->encoding, m->payloadLength});
    WMA_freeMessage(m);
  }
  std::map<int32_t, std::vector<std::pair<int, uint32_t>>> expected = {
      {5000, {{kWmaGsm, 16}, {kWmaGsm, 800}}}, {5001, {{kWmaUcs2, 8}}}, {5002, {{kWmaBinary, 200}}}};
  EXPECT_EQ(expected, byPort);
  EXPECT_EQ(nullptr, receive());
  // And back the other way.
  WMA_setOwnNumber("+15550002");
  ASSERT_EQ(1, sendText("+15550001", 5000, 16000, kWmaGsm, u"reply"));
  WMA_setOwnNumber("+15550001");
  ASSERT_EQ(1, WMA_openPort(16000, 0, &error));
  WmaMessage* m = receive();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ("+15550002", std::string(m->sender, m->senderLength));
  EXPECT_EQ(5000, m->sourcePort);
  WMA_freeMessage(m);
}

}  // namespace
