// The socket layer on loopback: refused connects, end of stream on a peer's close, close and
// shutdown waking a blocked reader, options, listen and accept between two sockets of the
// layer, host lookups off the calling thread, many small transfers in both directions with no
// lost wake-up (every wait is bounded: a lost wake-up fails the test), and reads and connects
// given a bound that end at it when nothing comes, while bytes that keep coming are read.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net_socket.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A waiting caller's context with its inline scratch, woken through its hook.
struct WaitRecord {
  AsynchContext context;
  uint8_t scratch[kAsynchScratchSize];
};
static_assert(offsetof(WaitRecord, scratch) == sizeof(AsynchContext), "the scratch follows the context");

struct Caller {
  WaitRecord record{};
  AsynchContext& context = record.context;
  std::mutex lock;
  std::condition_variable woken;
  bool flag = false;
  int waits = 0;

  // A context with a wake hook keeps its scratch inline; its scratch word points back here.
  Caller() {
    context.wakeHook = &Caller::wake;
    context.scratch = reinterpret_cast<uintptr_t>(this);
  }

  // Gives up an operation that asked to wait, as a caller that leaves its loop would.
  void abandon() {
    context.state = kAsynchIdle;
    AsynchHook cleanup = context.cleanupHook;
    context.cleanupHook = nullptr;
    if (cleanup) cleanup(&context);
  }

  static void wake(AsynchContext* c) {
    Caller* self = reinterpret_cast<Caller*>(c->scratch);
    std::lock_guard<std::mutex> hold(self->lock);
    self->flag = true;
    self->woken.notify_all();
  }

  // The retry loop around one operation; a wait longer than 10 s is a lost wake-up.
  template <typename F>
  int32_t call(F op) {
    context.state = kAsynchFirstCall;
    {
      std::lock_guard<std::mutex> hold(lock);
      flag = false;
    }
    int32_t r = op(&context);
    while (context.state == kAsynchWaitRequested) {
      ++waits;
      int32_t timeout = context.timeout;
      context.timeout = 0;
      bool signalled;
      {
        std::unique_lock<std::mutex> hold(lock);
        auto limit = std::chrono::milliseconds(timeout > 0 ? timeout : 10000);
        signalled = woken.wait_for(hold, limit, [this] { return flag; });
        flag = false;
      }
      if (!signalled && timeout == 0) {
        ADD_FAILURE() << "lost wake-up";
        context.state = kAsynchIdle;
        return -999;
      }
      context.state = signalled ? kAsynchWoken : kAsynchTimedOut;
      r = op(&context);
    }
    context.state = kAsynchIdle;
    AsynchHook cleanup = context.cleanupHook;
    context.cleanupHook = nullptr;
    if (cleanup) cleanup(&context);
    return r;
  }
};

// A listening socket of the layer on a free loopback port.
struct Listener {
  int32_t socket = -1;
  int32_t port = 0;
  Listener() {
    EXPECT_EQ(0, NET_listen(0, &socket));
    uint32_t address = 0;
    EXPECT_EQ(0, NET_getSockName(socket, &address, &port));
  }
  ~Listener() { NET_closeNow(socket); }
};

// Connects a socket of the layer to a listener and accepts the other end.
void connectPair(Listener& l, int32_t* client, int32_t* server) {
  Caller a;
  Caller b;
  int32_t accepted = -1;
  std::thread acceptor([&] {
    uint32_t address = 0;
    int32_t port = 0;
    EXPECT_EQ(0, b.call([&](AsynchContext* c) { return NET_acceptIn(c, l.socket, &address, &port, &accepted); }));
    EXPECT_EQ(kLoopback, address);
  });
  EXPECT_EQ(0, a.call([&](AsynchContext* c) { return NET_connectIn(c, kLoopback, l.port, 0, client); }));
  acceptor.join();
  *server = accepted;
}

class NetSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, NET_startup()); }
};

TEST_F(NetSocketTest, ConnectToAClosedPortIsRefused) {
  int32_t port;
  {
    Listener l;  // a port that was just free, now closed again
    port = l.port;
  }
  Caller a;
  int32_t socket = -1;
  int32_t users = NET_networkUsers();
  EXPECT_EQ(kNetRefused, a.call([&](AsynchContext* c) { return NET_connectIn(c, kLoopback, port, 0, &socket); }));
  EXPECT_EQ(users, NET_networkUsers()) << "a refused socket holds no use of the network";
  EXPECT_EQ(0, NET_waiterCount());
}

TEST_F(NetSocketTest, PeerCloseWakesAReaderWithEndOfStream) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  Caller reader;
  uint8_t buffer[16];
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Caller c;
    EXPECT_EQ(0, c.call([&](AsynchContext* x) { return NET_closeIn(x, server); }));
  });
  EXPECT_EQ(0, reader.call([&](AsynchContext* c) { return NET_recvIn(c, client, buffer, sizeof(buffer), 0); }));
  EXPECT_GE(reader.waits, 1) << "the reader waited for the close";
  closer.join();
  NET_closeNow(client);
}

TEST_F(NetSocketTest, CloseAndShutdownWakeABlockedReader) {
  for (int how : {0, 1}) {  // 0: the socket is closed, 1: its input is shut down
    Listener l;
    int32_t client, server;
    connectPair(l, &client, &server);
    Caller reader;
    uint8_t buffer[16];
    std::atomic<int32_t> result{-5};
    std::thread t([&] {
      result = reader.call([&](AsynchContext* c) { return NET_recvIn(c, client, buffer, sizeof(buffer), 0); });
    });
    while (NET_waiterCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (how == 0) {
      Caller c;
      EXPECT_EQ(0, c.call([&](AsynchContext* x) { return NET_closeIn(x, client); }));
    } else {
      EXPECT_EQ(0, NET_shutdown(client, 1));
    }
    t.join();
    EXPECT_EQ(how == 0 ? kNetFailed : 0, result.load()) << how;
    EXPECT_EQ(0, NET_waiterCount());
    if (how == 1) NET_closeNow(client);
    NET_closeNow(server);
  }
}

// Milliseconds since start.
int64_t msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(NetSocketTest, ABoundedReadEndsAtItsBoundWhenNothingComes) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  Caller reader;
  uint8_t buffer[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kNetTimedOut,
            reader.call([&](AsynchContext* c) { return NET_recvIn(c, client, buffer, sizeof(buffer), 300); }));
  int64_t ms = msSince(start);
  EXPECT_GE(ms, 290);
  EXPECT_LT(ms, 3000);
  EXPECT_EQ(0, NET_waiterCount()) << "the ended read left no waiter behind";
  NET_closeNow(client);
  NET_closeNow(server);
}

TEST_F(NetSocketTest, ABoundedReadTakesBytesThatKeepComingSlowerThanTheWholeBound) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  // One byte every 100 ms for 1.2 s: each read waits less than its bound of 400 ms, all of them
  // together three times as long.
  std::thread writer([&] {
    for (int i = 0; i < 12; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      uint8_t b = static_cast<uint8_t>('a' + i);
      Caller w;
      EXPECT_EQ(1, w.call([&](AsynchContext* c) { return NET_sendIn(c, server, &b, 1); }));
    }
  });
  std::string got;
  while (got.size() < 12) {
    Caller reader;
    uint8_t buffer[16];
    int32_t n = reader.call([&](AsynchContext* c) { return NET_recvIn(c, client, buffer, sizeof(buffer), 400); });
    ASSERT_GT(n, 0) << "after " << got;
    got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
  }
  writer.join();
  EXPECT_EQ("abcdefghijkl", got);
  NET_closeNow(client);
  NET_closeNow(server);
}

TEST_F(NetSocketTest, ABoundedConnectEndsAtItsBoundWhenTheServerNeverTakesIt) {
  // A listener with a backlog of none that never accepts: once its queue holds one connection,
  // the next one's handshake is not answered and its connect waits.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(kLoopback);
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
  ASSERT_EQ(0, listen(fd, 0));
  socklen_t len = sizeof(sa);
  ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len));
  int32_t port = ntohs(sa.sin_port);
  std::vector<int32_t> queued;
  int32_t users = NET_networkUsers();
  int32_t result = 0;
  int64_t ms = 0;
  for (int i = 0; i < 4 && result != kNetTimedOut; ++i) {
    Caller a;
    int32_t socket = -1;
    auto start = std::chrono::steady_clock::now();
    result = a.call([&](AsynchContext* c) { return NET_connectIn(c, kLoopback, port, 300, &socket); });
    ms = msSince(start);
    if (result == kNetOk) queued.push_back(socket);
  }
  ASSERT_EQ(kNetTimedOut, result) << "a connect the server never completes ends at its bound";
  EXPECT_GE(ms, 290);
  EXPECT_LT(ms, 3000);
  EXPECT_EQ(0, NET_waiterCount());
  for (int32_t s : queued) NET_closeNow(s);
  EXPECT_EQ(users, NET_networkUsers()) << "the connect that timed out holds no use of the network";
  close(fd);
}

TEST_F(NetSocketTest, OptionsOfAFreshSocket) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  int32_t v = 0;
  EXPECT_EQ(0, NET_getSockOpt(client, kOptLinger, &v));
  EXPECT_EQ(-1, v) << "linger is off on a fresh socket";
  EXPECT_EQ(0, NET_setSockOpt(client, kOptDelay, 0));
  EXPECT_EQ(0, NET_getSockOpt(client, kOptDelay, &v));
  EXPECT_EQ(0, v) << "DELAY 0 turns Nagle's delay off";
  int32_t before = 0, after = 0;
  EXPECT_EQ(0, NET_getSockOpt(client, kOptRcvBuf, &before));
  EXPECT_EQ(0, NET_setSockOpt(client, kOptRcvBuf, before * 2 + 4096));
  EXPECT_EQ(0, NET_getSockOpt(client, kOptRcvBuf, &after));
  EXPECT_EQ(before, after) << "setting RCVBUF changes nothing";
  EXPECT_EQ(0, NET_setSockOpt(client, kOptLinger, 3));
  EXPECT_EQ(0, NET_getSockOpt(client, kOptLinger, &v));
  EXPECT_EQ(3, v);
  EXPECT_EQ(-1, NET_setSockOpt(client, 9, 1));
  uint32_t address = 0;
  int32_t port = 0;
  EXPECT_EQ(0, NET_getPeerName(client, &address, &port));
  EXPECT_EQ(kLoopback, address);
  EXPECT_EQ(l.port, port);
  EXPECT_EQ(0, NET_getSockName(l.socket, &address, &port));
  EXPECT_NE(0u, address) << "an unbound address becomes the device's own";
  NET_closeNow(client);
  NET_closeNow(server);
}

TEST_F(NetSocketTest, LingerCloseWaitsWithoutBlockingTheCaller) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  EXPECT_EQ(0, NET_setSockOpt(client, kOptLinger, 1));
  // Fill the send queue: the peer reads nothing, so the close must wait for the linger time.
  std::vector<uint8_t> block(65536, 'x');
  int sent = 0;
  for (int i = 0; i < 64; ++i) {
    Caller once;
    once.context.state = kAsynchFirstCall;
    int32_t r = NET_sendIn(&once.context, client, block.data(), static_cast<int32_t>(block.size()));
    if (r == kAsynchWouldBlock) {
      once.abandon();
      break;
    }
    sent += r;
  }
  EXPECT_GT(sent, 0);
  Caller c;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, c.call([&](AsynchContext* x) { return NET_closeIn(x, client); }));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(c.waits, 2) << "the close waited in steps, returning to its caller between them";
  EXPECT_GE(ms, 900);
  EXPECT_LT(ms, 5000);
  NET_closeNow(server);
}

TEST_F(NetSocketTest, LookupsRunOffTheCaller) {
  Caller a;
  uint32_t address = 0;
  const uint16_t name[] = {'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't'};
  EXPECT_EQ(0, a.call([&](AsynchContext* c) { return NET_gethostbynameIn(c, name, 9, &address); }));
  EXPECT_EQ(kLoopback, address);
  EXPECT_GE(a.waits, 1);
  address = 0;
  EXPECT_EQ(0, a.call([&](AsynchContext* c) { return NET_gethostbynameWithinIn(c, name, 9, 5000, &address); }))
      << "a lookup that answers within its bound gives its address";
  EXPECT_EQ(kLoopback, address);
  std::vector<uint16_t> longName(300, 'a');
  EXPECT_EQ(-1, a.call([&](AsynchContext* c) { return NET_gethostbynameIn(c, longName.data(), 300, &address); }));
  const uint16_t bad[] = {'n', 'o', '.', 's', 'u', 'c', 'h', '.', 'i', 'n', 'v', 'a', 'l', 'i', 'd'};
  EXPECT_EQ(-1, a.call([&](AsynchContext* c) { return NET_gethostbynameIn(c, bad, 15, &address); }));
}

TEST_F(NetSocketTest, ManySmallTransfersLoseNoWakeUp) {
  Listener l;
  int32_t client, server;
  connectPair(l, &client, &server);
  constexpr int kRounds = 400;
  // The server echoes every byte it gets; the client sends rounds of 1..64 bytes and reads each
  // echo back before the next, so every round waits at least once on each side.
  std::thread echo([&] {
    Caller r;
    Caller w;
    uint8_t buffer[64];
    for (;;) {
      int32_t n = r.call([&](AsynchContext* c) { return NET_recvIn(c, server, buffer, sizeof(buffer), 0); });
      if (n <= 0) break;
      int32_t off = 0;
      while (off < n) {
        int32_t m = w.call([&](AsynchContext* c) { return NET_sendIn(c, server, buffer + off, n - off); });
        ASSERT_GT(m, 0);
        off += m;
      }
    }
  });
  Caller r;
  Caller w;
  uint8_t out[64];
  uint8_t in[64];
  long total = 0;
  for (int round = 0; round < kRounds; ++round) {
    int32_t size = 1 + round % 64;
    for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(round + i);
    ASSERT_EQ(size, w.call([&](AsynchContext* c) { return NET_sendIn(c, client, out, size); }));
    int32_t got = 0;
    while (got < size) {
      int32_t n = r.call([&](AsynchContext* c) { return NET_recvIn(c, client, in + got, size - got, 0); });
      ASSERT_GT(n, 0) << "round " << round;
      got += n;
    }
    ASSERT_EQ(0, memcmp(out, in, size)) << "round " << round;
    total += size;
  }
  EXPECT_GT(r.waits, kRounds / 2) << "the reads waited for the echoes";
  EXPECT_EQ(0, NET_shutdown(client, 2));
  echo.join();
  NET_closeNow(client);
  NET_closeNow(server);
  EXPECT_EQ(0, NET_waiterCount());
  EXPECT_GT(total, 0);
}

}  // namespace
