// The native socket layer over Linux sockets and one epoll thread (see net_socket.h). The
// waiter list and every socket call whose would-block answer leads to a registration run under
// one lock, so no readiness is lost between the answer and the registration: the epoll thread
// delivers under the same lock, and the socket is armed only after its waiter is linked.
#include "net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

namespace {

// What a context's scratch area holds between calls of one operation.
enum ScratchKind : int32_t { kScratchNone = 0, kScratchWaiter = 1, kScratchLookup = 2 };

struct HostLookup;

// One waiting caller, built in its context's scratch area, which is only word-aligned (a
// timer's scratch follows its packed context), so the record asks for 4-byte alignment.
#pragma pack(push, 4)
struct SocketWaiter {
  SocketWaiter* next;
  int32_t error;  // the error delivered with the event, 0 for none
  int32_t socket;
  AsynchContext* context;
  int32_t mask;
  int32_t kind;            // ScratchKind
  HostLookup* lookup;      // kScratchLookup: the running lookup
  int64_t lingerDeadline;  // close with linger: the monotonic ms at which to give up
};
#pragma pack(pop)
static_assert(sizeof(SocketWaiter) <= kAsynchScratchSize, "a waiter fits the scratch area");

// A host lookup run on its own thread; owned by the thread and the waiting caller.
struct HostLookup {
  std::atomic<int32_t> refs{2};
  std::atomic<int32_t> done{0};
  int32_t result = -1;
  uint32_t address = 0;
  AsynchContext* context = nullptr;  // guarded by gLock; null once the caller left
  char name[256];
};

std::mutex gLock;
SocketWaiter* gWaiters = nullptr;
int gEpoll = -1;
bool gStarted = false;
std::atomic<int32_t> gNetworkUsers{0};

// Milliseconds of the monotonic clock.
int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The scratch area of a context as a waiter record.
SocketWaiter* scratchOf(AsynchContext* c) { return static_cast<SocketWaiter*>(Zelk_asynchScratch(c)); }

// The union of the masks of the socket's waiters. Caller holds gLock.
int32_t waitingMaskLocked(int32_t socket) {
  int32_t mask = 0;
  for (SocketWaiter* w = gWaiters; w; w = w->next) {
    if (w->socket == socket) mask |= w->mask;
  }
  return mask;
}

// Arms the socket for its waiters' events (one-shot), or leaves it disarmed. Caller holds gLock.
void armLocked(int32_t socket) {
  int32_t mask = waitingMaskLocked(socket);
  epoll_event ev{};
  ev.data.fd = socket;
  ev.events = EPOLLONESHOT;
  if (mask & (kNetRead | kNetAccept | kNetClose)) ev.events |= EPOLLIN | EPOLLRDHUP;
  if (mask & (kNetWrite | kNetConnect)) ev.events |= EPOLLOUT;
  if (mask == 0) ev.events = 0;  // nothing wanted (errors still reported once)
  epoll_ctl(gEpoll, EPOLL_CTL_MOD, socket, &ev);
}

// Unlinks the waiter of a context, if linked. Caller holds gLock.
void unlinkContextLocked(AsynchContext* c) {
  SocketWaiter* prev = nullptr;
  for (SocketWaiter* w = gWaiters; w; prev = w, w = w->next) {
    if (w->context == c) {
      if (prev) {
        prev->next = w->next;
      } else {
        gWaiters = w->next;
      }
      return;
    }
  }
}

// Gives up a lookup the caller no longer waits for. Caller holds gLock.
void dropLookupLocked(SocketWaiter* s) {
  if (s->kind != kScratchLookup || !s->lookup) return;
  HostLookup* l = s->lookup;
  s->lookup = nullptr;
  s->kind = kScratchNone;
  l->context = nullptr;
  if (l->refs.fetch_sub(1) == 1) delete l;
}

// The cleanup hook of every waiting operation: takes the context back from the layer.
void cleanupContext(AsynchContext* c) {
  std::lock_guard<std::mutex> hold(gLock);
  unlinkContextLocked(c);
  SocketWaiter* s = scratchOf(c);
  if (s) {
    dropLookupLocked(s);
    s->kind = kScratchNone;
  }
}

// Links a waiter for the current operation, puts the context into the wait state and arms
// the socket. Caller holds gLock.
void registerWaiterLocked(AsynchContext* c, int32_t socket, int32_t mask, int32_t timeoutMs) {
  unlinkContextLocked(c);
  SocketWaiter* w = scratchOf(c);
  w->error = 0;
  w->socket = socket;
  w->context = c;
  w->mask = mask;
  w->kind = kScratchWaiter;
  w->next = gWaiters;
  gWaiters = w;
  c->cleanupHook = cleanupContext;
  c->timeout = timeoutMs;
  c->state = kAsynchWaitRequested;
  armLocked(socket);
}

// Wakes and unlinks every waiter of the socket whose mask meets bits. Caller holds gLock.
void cancelWaitersLocked(int32_t socket, int32_t bits, int32_t error) {
  SocketWaiter* prev = nullptr;
  SocketWaiter* w = gWaiters;
  while (w) {
    SocketWaiter* next = w->next;
    if (w->socket == socket && (w->mask & bits) != 0) {
      if (prev) {
        prev->next = next;
      } else {
        gWaiters = next;
      }
      w->error = error;
      w->kind = kScratchNone;
      Zelk_wakeAsynch(w->context);
    } else {
      prev = w;
    }
    w = next;
  }
}

// The pending error of a socket.
int32_t socketError(int32_t socket) {
  int err = 0;
  socklen_t len = sizeof(err);
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

// The epoll thread: readiness to event bits, delivered to the waiters.
void epollLoop() {
  epoll_event events[16];
  for (;;) {
    int n = epoll_wait(gEpoll, events, 16, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < n; ++i) {
      int32_t fd = events[i].data.fd;
      uint32_t e = events[i].events;
      int32_t bits = 0;
      if (e & EPOLLIN) bits |= kNetRead | kNetAccept;
      if (e & EPOLLOUT) bits |= kNetWrite | kNetConnect;
      if (e & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) bits |= kNetClose | kNetRead | kNetWrite | kNetConnect;
      // The socket's pending error stays with it: the woken operation reads it itself.
      NET_onSocketEvent(fd, bits);
    }
  }
}

// Makes a socket non-blocking, close-on-exec, and known to epoll (disarmed).
bool adoptSocket(int32_t fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  epoll_event ev{};
  ev.data.fd = fd;
  ev.events = 0;
  return epoll_ctl(gEpoll, EPOLL_CTL_ADD, fd, &ev) == 0;
}

// Forgets a socket in epoll and closes it (linger off, so close never blocks). Caller holds gLock.
void closeLocked(int32_t fd) {
  cancelWaitersLocked(fd, ~0, 0);
  linger off{};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
  epoll_ctl(gEpoll, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
}

// The lookup thread: getaddrinfo for IPv4, then wakes the caller if it still waits.
void runLookup(HostLookup* l) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(l->name, nullptr, &hints, &res) == 0 && res) {
    for (addrinfo* a = res; a; a = a->ai_next) {
      if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
        l->address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        l->result = 0;
        break;
      }
    }
    freeaddrinfo(res);
  }
  {
    std::lock_guard<std::mutex> hold(gLock);
    l->done.store(1);
    if (l->context) Zelk_wakeAsynch(l->context);
  }
  if (l->refs.fetch_sub(1) == 1) delete l;
}

// The device's own IPv4 address: the first non-loopback interface's, else loopback.
uint32_t ownAddress() {
  uint32_t result = INADDR_LOOPBACK;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    if ((a >> 24) != 127) {
      result = a;
      break;
    }
  }
  freeifaddrs(list);
  return result;
}

// The current context; every waiting operation needs one.
AsynchContext* current() { return Zelk_currentAsynchContext(); }

}  // namespace

extern "C" int32_t NET_startup() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gStarted) return 0;
  gEpoll = epoll_create1(EPOLL_CLOEXEC);
  if (gEpoll < 0) return -1;
  try {
    std::thread(epollLoop).detach();
  } catch (...) {
    close(gEpoll);
    gEpoll = -1;
    return -1;
  }
  gStarted = true;
  return 0;
}

extern "C" void NET_acquireNetwork() { gNetworkUsers.fetch_add(1); }

extern "C" void NET_releaseNetwork() {
  if (gNetworkUsers.fetch_sub(1) <= 1) gNetworkUsers.store(0);
}

extern "C" int32_t NET_networkUsers() { return gNetworkUsers.load(); }

int32_t NET_gethostbynameIn(AsynchContext* c, const uint16_t* name, int32_t length, uint32_t* address) {
  return NET_gethostbynameWithinIn(c, name, length, 0, address);
}

int32_t NET_gethostbynameWithinIn(AsynchContext* c, const uint16_t* name, int32_t length, int32_t boundMs,
                                  uint32_t* address) {
  SocketWaiter* s = scratchOf(c);
  if (c->state == kAsynchFirstCall) {
    if (length < 0 || length > 255) return -1;
    auto* l = new (std::nothrow) HostLookup;
    if (!l) return -1;
    for (int32_t i = 0; i < length; ++i) l->name[i] = (name[i] == 0 || name[i] > 255) ? '?' : static_cast<char>(name[i]);
    l->name[length] = 0;
    NET_acquireNetwork();
    std::lock_guard<std::mutex> hold(gLock);
    unlinkContextLocked(c);
    s->kind = kScratchLookup;
    s->lookup = l;
    l->context = c;
    c->cleanupHook = cleanupContext;
    c->timeout = boundMs > 0 ? boundMs : 0;
    c->state = kAsynchWaitRequested;
    try {
      std::thread(runLookup, l).detach();
    } catch (...) {
      l->refs.fetch_sub(1);
      dropLookupLocked(s);
      c->state = kAsynchFirstCall;
      NET_releaseNetwork();
      return -1;
    }
    return kAsynchWouldBlock;
  }
  std::lock_guard<std::mutex> hold(gLock);
  if (s->kind != kScratchLookup || !s->lookup) return -1;
  HostLookup* l = s->lookup;
  if (!l->done.load()) {
    if (boundMs > 0 && c->state == kAsynchTimedOut) {
      // The resolver outlived the bound: the caller leaves; the lookup thread finishes alone
      // and frees its half of the record.
      dropLookupLocked(s);
      NET_releaseNetwork();
      return kNetTimedOut;
    }
    // Woken for another reason: wait on.
    c->cleanupHook = cleanupContext;
    c->state = kAsynchWaitRequested;
    return kAsynchWouldBlock;
  }
  int32_t result = l->result;
  *address = l->address;
  dropLookupLocked(s);
  NET_releaseNetwork();
  return result;
}

extern "C" int32_t NET_gethostbyname(const uint16_t* name, int32_t length, uint32_t* address) {
  return NET_gethostbynameIn(current(), name, length, address);
}

extern "C" int32_t NET_gethostbynameWithin(const uint16_t* name, int32_t length, int32_t boundMs, uint32_t* address) {
  return NET_gethostbynameWithinIn(current(), name, length, boundMs, address);
}

int32_t NET_connectIn(AsynchContext* c, uint32_t address, int32_t port, int32_t boundMs, int32_t* socketOut) {
  if (c->state == kAsynchFirstCall) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    *socketOut = fd;
    if (fd < 0) return kNetFailed;
    if (!adoptSocket(fd)) {
      close(fd);
      return kNetFailed;
    }
    NET_acquireNetwork();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(address);
    std::lock_guard<std::mutex> hold(gLock);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) return kNetOk;
    if (errno == EINPROGRESS || errno == EAGAIN) {
      registerWaiterLocked(c, fd, kWaitConnect, boundMs);
      return kAsynchWouldBlock;
    }
    int err = errno;
    NET_releaseNetwork();
    closeLocked(fd);
    return err == ECONNREFUSED ? kNetRefused : kNetFailed;
  }
  SocketWaiter* w = scratchOf(c);
  int32_t fd = w->socket;
  *socketOut = fd;
  std::lock_guard<std::mutex> hold(gLock);
  int err = socketError(fd);
  if (err == 0) {
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0) return kNetOk;
    err = errno;
    pollfd p{fd, POLLOUT, 0};
    if (err == ENOTCONN && poll(&p, 1, 0) == 0) {
      // Still connecting: woken early, or the bound has passed.
      if (c->state != kAsynchTimedOut) {
        registerWaiterLocked(c, fd, kWaitConnect, boundMs);
        return kAsynchWouldBlock;
      }
      NET_releaseNetwork();
      closeLocked(fd);
      return kNetTimedOut;
    }
  }
  NET_releaseNetwork();
  closeLocked(fd);
  return err == ECONNREFUSED ? kNetRefused : kNetFailed;
}

extern "C" int32_t NET_connect(uint32_t address, int32_t port, int32_t* socketOut) {
  return NET_connectIn(current(), address, port, 0, socketOut);
}

extern "C" int32_t NET_connectWithin(uint32_t address, int32_t port, int32_t boundMs, int32_t* socketOut) {
  return NET_connectIn(current(), address, port, boundMs, socketOut);
}

extern "C" int32_t NET_listen(int32_t port, int32_t* socketOut) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  *socketOut = fd;
  if (fd < 0) return kNetFailed;
  NET_acquireNetwork();
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!adoptSocket(fd) || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 3) != 0) {
    std::lock_guard<std::mutex> hold(gLock);
    epoll_ctl(gEpoll, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    NET_releaseNetwork();
    return kNetFailed;
  }
  return kNetOk;
}

int32_t NET_acceptIn(AsynchContext* c, int32_t listener, uint32_t* address, int32_t* port, int32_t* socketOut) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  std::lock_guard<std::mutex> hold(gLock);
  int fd = accept(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  if (fd >= 0) {
    if (!adoptSocket(fd)) {
      close(fd);
      return kNetFailed;
    }
    *address = ntohl(sa.sin_addr.s_addr);
    *port = ntohs(sa.sin_port);
    *socketOut = fd;
    NET_acquireNetwork();
    return kNetOk;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    registerWaiterLocked(c, listener, kWaitAccept, 0);
    return kAsynchWouldBlock;
  }
  return kNetFailed;
}

extern "C" int32_t NET_accept(int32_t listener, uint32_t* address, int32_t* port, int32_t* socketOut) {
  return NET_acceptIn(current(), listener, address, port, socketOut);
}

int32_t NET_sendIn(AsynchContext* c, int32_t socket, const uint8_t* bytes, int32_t length) {
  std::lock_guard<std::mutex> hold(gLock);
  ssize_t n = send(socket, bytes, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return static_cast<int32_t>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    registerWaiterLocked(c, socket, kWaitSend, 0);
    return kAsynchWouldBlock;
  }
  return kNetFailed;
}

extern "C" int32_t NET_send(int32_t socket, const uint8_t* bytes, int32_t length) {
  return NET_sendIn(current(), socket, bytes, length);
}

int32_t NET_recvIn(AsynchContext* c, int32_t socket, uint8_t* buffer, int32_t size, int32_t boundMs) {
  std::lock_guard<std::mutex> hold(gLock);
  ssize_t n = recv(socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
  if (n >= 0) return static_cast<int32_t>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    // Nothing came within the bound of the last wait: the read ends there.
    if (boundMs > 0 && c->state == kAsynchTimedOut) return kNetTimedOut;
    registerWaiterLocked(c, socket, kWaitRecv, boundMs);
    return kAsynchWouldBlock;
  }
  return kNetFailed;
}

extern "C" int32_t NET_recv(int32_t socket, uint8_t* buffer, int32_t size) {
  return NET_recvIn(current(), socket, buffer, size, 0);
}

extern "C" int32_t NET_recvWithin(int32_t socket, uint8_t* buffer, int32_t size, int32_t boundMs) {
  return NET_recvIn(current(), socket, buffer, size, boundMs);
}

extern "C" int32_t NET_shutdown(int32_t socket, int32_t how) {
  int32_t bits;
  int sd;
  switch (how) {
    case 1: bits = kNetRead; sd = SHUT_RD; break;
    case 2: bits = kNetWrite; sd = SHUT_WR; break;
    case 3: bits = kNetRead | kNetWrite; sd = SHUT_RDWR; break;
    default: return kNetFailed;
  }
  std::lock_guard<std::mutex> hold(gLock);
  cancelWaitersLocked(socket, bits, 0);
  if (shutdown(socket, sd) != 0 && errno != ENOTCONN) return kNetFailed;
  return kNetOk;
}

int32_t NET_closeIn(AsynchContext* c, int32_t socket) {
  linger l{};
  socklen_t len = sizeof(l);
  bool lingering = getsockopt(socket, SOL_SOCKET, SO_LINGER, &l, &len) == 0 && l.l_onoff && l.l_linger > 0;
  std::lock_guard<std::mutex> hold(gLock);
  if (fcntl(socket, F_GETFD) < 0) return kNetFailed;
  if (lingering) {
    SocketWaiter* w = scratchOf(c);
    int64_t now = nowMs();
    if (c->state == kAsynchFirstCall) {
      w->lingerDeadline = now + static_cast<int64_t>(l.l_linger) * 1000;
      cancelWaitersLocked(socket, ~0, 0);
      shutdown(socket, SHUT_WR);
    }
    int queued = 0;
    if (ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0 && now < w->lingerDeadline) {
      int64_t deadline = w->lingerDeadline;
      registerWaiterLocked(c, socket, kWaitClose, 20);
      w->lingerDeadline = deadline;
      return kAsynchWouldBlock;
    }
    unlinkContextLocked(c);
  }
  closeLocked(socket);
  NET_releaseNetwork();
  return kNetOk;
}

extern "C" int32_t NET_close(int32_t socket) { return NET_closeIn(current(), socket); }

extern "C" int32_t NET_closeNow(int32_t socket) {
  std::lock_guard<std::mutex> hold(gLock);
  NET_releaseNetwork();
  closeLocked(socket);
  return kNetOk;
}

extern "C" int32_t NET_setSockOpt(int32_t socket, int32_t option, int32_t value) {
  switch (option) {
    case kOptDelay: {
      int on = value == 0 ? 1 : 0;
      return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0 ? 0 : -1;
    }
    case kOptLinger: {
      linger l{};
      l.l_onoff = value > 0 ? 1 : 0;
      l.l_linger = value > 0 ? (value & 0xFFFF) : 0;
      return setsockopt(socket, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) == 0 ? 0 : -1;
    }
    case kOptKeepAlive: {
      int v = value;
      return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &v, sizeof(v)) == 0 ? 0 : -1;
    }
    case kOptRcvBuf:
    case kOptSndBuf:
      return fcntl(socket, F_GETFD) < 0 ? -1 : 0;  // accepted, nothing changed
    default:
      return -1;
  }
}

extern "C" int32_t NET_getSockOpt(int32_t socket, int32_t option, int32_t* value) {
  int v = 0;
  socklen_t len = sizeof(v);
  switch (option) {
    case kOptDelay:
      if (getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &v, &len) != 0) return -1;
      *value = v ? 0 : 1;
      return 0;
    case kOptLinger: {
      linger l{};
      len = sizeof(l);
      if (getsockopt(socket, SOL_SOCKET, SO_LINGER, &l, &len) != 0) return -1;
      *value = l.l_onoff ? l.l_linger : -1;
      return 0;
    }
    case kOptKeepAlive:
      if (getsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &v, &len) != 0) return -1;
      *value = v ? 1 : 0;
      return 0;
    case kOptRcvBuf:
    case kOptSndBuf:
      if (getsockopt(socket, SOL_SOCKET, option == kOptRcvBuf ? SO_RCVBUF : SO_SNDBUF, &v, &len) != 0) return -1;
      *value = v;
      return 0;
    default:
      return -1;
  }
}

extern "C" int32_t NET_getPeerName(int32_t socket, uint32_t* address, int32_t* port) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
  *address = ntohl(sa.sin_addr.s_addr);
  *port = ntohs(sa.sin_port);
  return 0;
}

extern "C" int32_t NET_getSockName(int32_t socket, uint32_t* address, int32_t* port) {
  sockaddr_in sa{};
  socklen_t len = sizeof(sa);
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
  *address = ntohl(sa.sin_addr.s_addr);
  *port = ntohs(sa.sin_port);
  if (*address == 0) *address = ownAddress();
  return 0;
}

extern "C" int32_t NET_available(int32_t socket, int32_t* count) {
  int n = 0;
  if (ioctl(socket, FIONREAD, &n) != 0) return -1;
  *count = n;
  return 0;
}

extern "C" void NET_onSocketEvent(int32_t socket, int32_t bits) {
  std::lock_guard<std::mutex> hold(gLock);
  cancelWaitersLocked(socket, bits & 0xFFFF, (bits >> 16) & 0xFFFF);
  if (waitingMaskLocked(socket) != 0) armLocked(socket);
}

int32_t NET_waiterCount() {
  std::lock_guard<std::mutex> hold(gLock);
  int32_t n = 0;
  for (SocketWaiter* w = gWaiters; w; w = w->next) ++n;
  return n;
}
