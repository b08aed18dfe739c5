// The native socket layer: non-blocking TCP sockets over Linux under the runtime's cooperative
// threads. No call blocks the VM thread: an operation that would block records a SocketWaiter
// in its caller's AsynchContext scratch, arms the socket with the layer's one epoll thread and
// returns kAsynchWouldBlock; the epoll thread maps readiness to the event bits below and hands
// them to NET_onSocketEvent, which wakes the waiters; the caller's retry loop calls again.
// A socket is armed only while waiters exist (one-shot, re-armed after each delivery while
// waiters remain). Spurious wake-ups are harmless: every operation is retried and re-waits.
// Functions run on the VM thread unless said otherwise; those ending in "In" take the context
// explicitly (the plain forms use Zelk_currentAsynchContext), for tests.
#ifndef ZELK_NET_SOCKET_H
#define ZELK_NET_SOCKET_H

#include <cstdint>

#include "zelk_asynch.h"

// Event bits delivered to waiters.
enum : int32_t {
  kNetRead = 1,
  kNetWrite = 2,
  kNetAccept = 8,
  kNetConnect = 16,
  kNetClose = 32,
};

// Waiter masks of the operations.
enum : int32_t {
  kWaitConnect = kNetConnect,
  kWaitSend = kNetWrite | kNetClose,
  kWaitRecv = kNetRead | kNetClose,
  kWaitAccept = kNetAccept | kNetClose,
  kWaitClose = kNetClose,
};

// Results of the NET_ functions.
enum : int32_t {
  kNetOk = 0,
  kNetFailed = -1,
  kNetRefused = -2,
  kNetTimedOut = -3,  // a bounded wait passed its bound with nothing done
};

// Socket options (the SocketConnection constants).
enum : int32_t {
  kOptDelay = 0,
  kOptLinger = 1,
  kOptKeepAlive = 2,
  kOptRcvBuf = 3,
  kOptSndBuf = 4,
};

// Starts the layer once (lock, epoll thread); 0, or -1 when it cannot start.
extern "C" int32_t NET_startup();
// Counts one more user of the network.
extern "C" void NET_acquireNetwork();
// Counts one user less.
extern "C" void NET_releaseNetwork();
// The users of the network now.
extern "C" int32_t NET_networkUsers();
// The IPv4 address (host order) of a host name of UTF-16 units, looked up off the VM thread:
// 0, -1 (unknown, too long), or kAsynchWouldBlock while the lookup runs.
extern "C" int32_t NET_gethostbyname(const uint16_t* name, int32_t length, uint32_t* address);
int32_t NET_gethostbynameIn(AsynchContext* c, const uint16_t* name, int32_t length, uint32_t* address);
// The same with a bound (milliseconds, 0 for none): kNetTimedOut once the resolver has taken
// that long; the lookup then finishes on its own thread and its answer is dropped.
extern "C" int32_t NET_gethostbynameWithin(const uint16_t* name, int32_t length, int32_t boundMs, uint32_t* address);
int32_t NET_gethostbynameWithinIn(AsynchContext* c, const uint16_t* name, int32_t length, int32_t boundMs,
                                  uint32_t* address);
// Connects to address:port: 0 connected, kAsynchWouldBlock, kNetRefused or kNetFailed; with
// a bound (milliseconds, 0 for none), kNetTimedOut once the connect waited that long.
extern "C" int32_t NET_connect(uint32_t address, int32_t port, int32_t* socket);
extern "C" int32_t NET_connectWithin(uint32_t address, int32_t port, int32_t boundMs, int32_t* socket);
int32_t NET_connectIn(AsynchContext* c, uint32_t address, int32_t port, int32_t boundMs, int32_t* socket);
// A listening socket on port (all addresses, backlog 3): 0 or -1.
extern "C" int32_t NET_listen(int32_t port, int32_t* socket);
// Accepts a client: 0 with its address, port and socket; kAsynchWouldBlock; -1.
extern "C" int32_t NET_accept(int32_t listener, uint32_t* address, int32_t* port, int32_t* socket);
int32_t NET_acceptIn(AsynchContext* c, int32_t listener, uint32_t* address, int32_t* port, int32_t* socket);
// Sends bytes: the count sent, kAsynchWouldBlock or -1.
extern "C" int32_t NET_send(int32_t socket, const uint8_t* bytes, int32_t length);
int32_t NET_sendIn(AsynchContext* c, int32_t socket, const uint8_t* bytes, int32_t length);
// Receives bytes: the count, 0 at the end of the stream, kAsynchWouldBlock or -1; with a bound
// (milliseconds, 0 for none), kNetTimedOut once a wait brought no byte for that long.
extern "C" int32_t NET_recv(int32_t socket, uint8_t* buffer, int32_t size);
extern "C" int32_t NET_recvWithin(int32_t socket, uint8_t* buffer, int32_t size, int32_t boundMs);
int32_t NET_recvIn(AsynchContext* c, int32_t socket, uint8_t* buffer, int32_t size, int32_t boundMs);
// Shuts down 1 input, 2 output, 3 both, waking that direction's waiters: 0 or -1.
extern "C" int32_t NET_shutdown(int32_t socket, int32_t how);
// Closes, waking every waiter; with linger on, waits (without blocking the VM thread) until
// the send queue drains or the linger time passes: 0, kAsynchWouldBlock, -1.
extern "C" int32_t NET_close(int32_t socket);
int32_t NET_closeIn(AsynchContext* c, int32_t socket);
// Closes at once (finalization): 0.
extern "C" int32_t NET_closeNow(int32_t socket);
// Sets an option: 0 or -1.
extern "C" int32_t NET_setSockOpt(int32_t socket, int32_t option, int32_t value);
// Gets an option: 0 or -1.
extern "C" int32_t NET_getSockOpt(int32_t socket, int32_t option, int32_t* value);
// The peer's address and port (host order): 0 or -1.
extern "C" int32_t NET_getPeerName(int32_t socket, uint32_t* address, int32_t* port);
// The local address and port; an unbound address becomes the device's own: 0 or -1.
extern "C" int32_t NET_getSockName(int32_t socket, uint32_t* address, int32_t* port);
// Bytes readable without waiting: 0 or -1.
extern "C" int32_t NET_available(int32_t socket, int32_t* count);
// Any thread: wakes the waiters of a socket whose mask meets the low 16 bits of bits (the
// high 16 bits are the error), and re-arms the socket while waiters remain.
extern "C" void NET_onSocketEvent(int32_t socket, int32_t bits);
// The waiters registered now (tests).
int32_t NET_waiterCount();

#endif
