// The push registry's active side: arming and closing an entry's listener (a listening
// socket driven by a NativeTimer, a port of the SMS layer, an alarm's due time), the
// socket and SMS filters, queueing received messages, choosing the next delivery for the
// Java push listener, ending deliveries and claiming entries for a MIDlet's own connection.
#include <cstdio>
#include <cstring>
#include <new>

#include "net_socket.h"
#include "push_internal.h"
#include "push_registry.h"
#include "push_sms.h"

using namespace push;

namespace {

enum : int32_t { kNoTimeLimit = 0x7FFFFFFF };

// Forgets a waiter whose wait ended without a wake (time-out, or the thread left its loop).
void forgetListenerWaiter(AsynchContext* c) {
  if (gListenerWaiter == c) gListenerWaiter = nullptr;
}

// Forgets an application waiter in whichever entry holds it.
void forgetApplicationWaiter(AsynchContext* c) {
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->applicationWaiter == c) e->applicationWaiter = nullptr;
  }
}

void wakeApplicationWaiter(PushEntry* e) {
  AsynchContext* waiter = e->applicationWaiter;
  e->applicationWaiter = nullptr;
  if (waiter) Zelk_wakeAsynch(waiter);
}

void freeQueue(PushEntry* e) {
  while (e->queue) {
    WmaMessage* m = e->queue;
    e->queue = m->next;
    WMA_freeMessage(m);
  }
}

// "a.b.c.d" of an IPv4 address whose most significant byte is the first octet.
std::string dotted(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

// One step of the socket listener of an entry, run by the VM loop's timer pass; 0 keeps
// the timer linked and waiting, 1 is done.
int32_t listenerStep(NativeTimer* timer, void* userData) {
  PushEntry* e = static_cast<PushEntry*>(userData);
  AsynchContext* c = &timer->context;
  for (;;) {
    switch (e->runState) {
      case 1:
        if (NET_startup() != 0) {
          e->runState = 0;
          return 1;
        }
        e->runState = 2;
        break;
      case 2: {
        int32_t socket = -1;
        if (NET_listen(static_cast<int32_t>(e->portOrTimeLow), &socket) != 0) {
          e->runState = 0;
          return 1;
        }
        e->socketOrTimeHigh = socket;
        e->runState = 4;
        break;
      }
      case 4:
        e->timerLinked = 1;
        e->runState = 5;
        break;
      case 5: {
        uint32_t address = 0;
        int32_t port = 0, accepted = -1;
        int32_t r = NET_acceptIn(c, e->socketOrTimeHigh, &address, &port, &accepted);
        if (r == kAsynchWouldBlock) return 0;
        if (r != 0) {
          NET_closeNow(e->socketOrTimeHigh);
          e->socketOrTimeHigh = -1;
          e->runState = 0;
          return 1;
        }
        e->acceptedSocket = accepted;
        if (PUSH_matchSocketFilter(field(e, 1).c_str(), dotted(address).c_str())) {
          e->runState = 6;
          if (e->openedByApplication && e->applicationWaiter) wakeApplicationWaiter(e);
          else wakeListenerWaiter();
          return 1;
        }
        NET_closeNow(accepted);
        e->acceptedSocket = -1;
        e->runState = 4;  // refused: accept the next one at once
        break;
      }
      case 3:
        e->timerWaiting = 1;
        c->state = kAsynchWaitRequested;
        c->timeout = 0;
        return 0;
      default:
        return 1;
    }
  }
}

// Starts (or restarts) the socket listener: links the timer and runs its first step now.
void startListener(PushEntry* e) {
  NativeTimer* timer = e->listenerTimer;
  Zelk_addTimer(timer, listenerStep, e);
  e->timerLinked = 1;
  if (listenerStep(timer, e) != 0) {
    Zelk_removeTimer(timer);
    e->timerLinked = 0;
  }
}

}  // namespace

namespace push {

void closeListener(PushEntry* e) {
  if (e->kind == kPushSms) {
    if (e->runState != 0) WMA_releasePort(static_cast<int32_t>(e->portOrTimeLow));
    e->runState = 0;
    return;
  }
  if (e->acceptedSocket >= 0) NET_closeNow(e->acceptedSocket);
  e->acceptedSocket = -1;
  if (e->socketOrTimeHigh >= 0) NET_closeNow(e->socketOrTimeHigh);
  e->socketOrTimeHigh = -1;
  if (NativeTimer* timer = e->listenerTimer) {
    AsynchHook cleanup = timer->context.cleanupHook;
    timer->context.cleanupHook = nullptr;
    if (cleanup) cleanup(&timer->context);
    Zelk_removeTimer(timer);
    delete timer;
    e->listenerTimer = nullptr;
  }
  e->timerLinked = 0;
  e->timerWaiting = 0;
  e->runState = 0;
}

}  // namespace push

bool PUSH_matchSocketFilter(const char* filter, const char* address) {
  if (std::strcmp(filter, "*") == 0) return true;
  const char* f = filter;
  const char* t = address;
  while (*f) {
    if (*f == '*') {
      ++f;
      if (*f == 0) return true;
      const char* hit = std::strchr(t, *f);  // a '?' here is looked for as itself
      if (hit == nullptr) return false;
      t = hit;
    } else if (*f == '?') {
      if (*t == 0) return false;
      ++f;
      ++t;
    } else {
      if (*t != *f) return false;
      ++f;
      ++t;
    }
  }
  return *t == 0;
}

bool PUSH_matchSmsFilter(const char* filter, const char* sender) {
  // Greedy matching that returns to the last '*' on a mismatch: the same answers as trying
  // every position after each '*' in turn, in time bounded by the product of the lengths.
  const char* f = filter;
  const char* t = sender;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*t) {
    if (*f == '*') {
      while (*f == '*') ++f;
      if (*f == 0) return true;
      star = f;
      resume = t;
    } else if (*f != 0 && (*f == '?' || *f == *t)) {
      ++f;
      ++t;
    } else if (star) {
      f = star;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (*f == '*') ++f;
  return *f == 0;
}

void PUSH_control(PushEntry* e, int32_t mode) {
  bool listens = e->kind == kPushSocket || e->kind == kPushSms;
  if (listens) {
    wakeApplicationWaiter(e);
    e->openedByApplication = 0;
    if ((mode & kPushRearm) && e->runState == 6) {
      if (e->kind == kPushSocket) {
        if (e->acceptedSocket >= 0) NET_closeNow(e->acceptedSocket);
        e->acceptedSocket = -1;
        e->runState = 4;
        if (e->listenerTimer) startListener(e);
      } else {
        freeQueue(e);
        e->runState = 5;
      }
    }
    if ((mode & kPushClose) && e->runState != 0) closeListener(e);
    if (mode & kPushArm) {
      if (e->runState == 0) {
        if (e->kind == kPushSms) {
          // Listening before the port opens: the registration reads once at once, and a message
          // that waited for this instance makes the entry deliverable (6), which must stay.
          e->runState = 5;
          if (WMA_registerPort(static_cast<int32_t>(e->portOrTimeLow), e->flags | kSmsPushOwned) != 0) e->runState = 0;
        } else {
          NativeTimer* timer = new (std::nothrow) NativeTimer();
          if (timer != nullptr) {
            e->listenerTimer = timer;
            e->runState = 1;
            startListener(e);
          }
        }
      } else if (e->runState == 3) {
        e->runState = 5;
        if (e->kind == kPushSocket && e->timerWaiting && e->listenerTimer) {
          e->timerWaiting = 0;
          Zelk_wakeAsynch(&e->listenerTimer->context);
        }
      }
    }
  }
  if (mode & kPushDelete) {
    if (listens && e->runState != 0) closeListener(e);
    freeQueue(e);
    e->kind = kPushDeleted;
    gDirty = true;
  }
}

void PUSH_pollSms() {
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind == kPushSms && (e->runState == 5 || e->runState == 6)) WMA_receiveOne(static_cast<int32_t>(e->portOrTimeLow));
  }
}

void PUSH_queueSms(WmaMessage* m) {
  PushEntry* e = gList;
  while (e && !(e->kind == kPushSms && static_cast<int32_t>(e->portOrTimeLow) == m->destinationPort)) e = e->next;
  if (e == nullptr || (!e->openedByApplication && !PUSH_matchSmsFilter(field(e, 1).c_str(), m->sender))) {
    WMA_freeMessage(m);
    return;
  }
  if (PUSH_queueLength(e) >= kPushQueueLimit) {
    WmaMessage* oldest = e->queue;
    e->queue = oldest->next;
    WMA_freeMessage(oldest);
  }
  m->next = nullptr;
  WmaMessage** tail = &e->queue;
  while (*tail) tail = &(*tail)->next;
  *tail = m;
  e->deliveryHold = 0;
  if (e->openedByApplication) WMA_wakeReceiver();
  e->runState = 6;
  wakeApplicationWaiter(e);
}

int32_t PUSH_queueLength(const PushEntry* e) {
  int32_t n = 0;
  for (WmaMessage* m = e->queue; m; m = m->next) ++n;
  return n;
}

void PUSH_wakeListener() { wakeListenerWaiter(); }

int32_t PUSH_nextDelivery(bool stop, bool pollSms, PushEntry** found) {
  *found = nullptr;
  if (gList == nullptr || stop) return kPushNothing;
  if (pollSms) PUSH_pollSms();
  for (PushEntry* e = gList; e; e = e->next) {
    if ((e->kind == kPushSocket || e->kind == kPushSms) && e->runState == 6 && !e->openedByApplication &&
        e->deliveryHold == 0) {
      *found = e;
      return kPushFound;
    }
  }
  int64_t current = now();
  int64_t nearest = -1;
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind != kPushAlarm || e->deliveryHold != 0) continue;
    int64_t time = alarmTime(e);
    if (time <= current) {
      *found = e;
      return kPushFound;
    }
    int64_t distance = time - current;
    if (distance < kNoTimeLimit && (nearest < 0 || distance < nearest)) nearest = distance;
  }
  // The spool is read only when polled: the wait never passes the polling interval.
  if (nearest < 0 || nearest > kPushDefaultWait) return kPushDefaultWait;
  return static_cast<int32_t>(nearest);
}

PushEntry* PUSH_waitForPushIn(AsynchContext* c, bool stop) {
  if (gPending) return nullptr;
  gListenerWaiter = c;
  PushEntry* found = nullptr;
  int32_t r = PUSH_nextDelivery(stop, true, &found);
  if (r == kPushFound) {
    found->deliveryHold = 1;
    gPending = found;
    gListenerWaiter = nullptr;
    return found;
  }
  if (stop) {
    gListenerWaiter = nullptr;
    return nullptr;
  }
  c->state = kAsynchWaitRequested;
  c->timeout = r > 0 ? r : 0;
  c->cleanupHook = forgetListenerWaiter;
  return nullptr;
}

void PUSH_acknowledgeLaunch(PushEntry* e) {
  gPending = nullptr;
  if (e->kind == kPushAlarm) {
    e->kind = kPushDeleted;
    gDirty = true;
  } else if (e->kind == kPushSocket || e->kind == kPushSms) {
    e->deliveryHold = 3;
  }
}

void PUSH_finishDelivery(PushEntry* e) {
  gPending = nullptr;
  if (e->kind == kPushSms && (e->flags & 2)) {
    e->deliveryHold = 2;
  } else if (e->kind == kPushAlarm) {
    e->deliveryHold = 0;
    e->kind = kPushDeleted;
    gDirty = true;
  } else {
    e->deliveryHold = 0;
    PUSH_control(e, kPushRearm);
  }
}

PushEntry* PUSH_claimEntry(int32_t kind, int32_t port, PushError* error) {
  *error = kPushOk;
  PushEntry* e = gList;
  while (e && !(e->kind == kind && static_cast<int32_t>(e->portOrTimeLow) == port)) e = e->next;
  if (e == nullptr) return nullptr;
  std::string suite;
  if (!haveCurrentSuite(&suite) || field(e, 3) != suite) {
    *error = kPushIOException;
    return nullptr;
  }
  if (e->openedByApplication) {
    *error = kPushConnectionNotFound;
    return nullptr;
  }
  PUSH_control(e, kPushArm);
  if (e->deliveryHold == 2) e->deliveryHold = 1;
  e->openedByApplication = 1;
  return e;
}

PushEntry* PUSH_claimSmsEntry(int32_t port, PushError* error) {
  PushEntry* e = PUSH_claimEntry(kPushSms, port, error);
  if (e) WMA_wakeReceiver();
  return e;
}

WmaMessage* PUSH_takeMessage(PushEntry* e) {
  if (e->kind != kPushSms || e->runState != 6 || e->queue == nullptr) return nullptr;
  WmaMessage* m = e->queue;
  e->queue = m->next;
  m->next = nullptr;
  if (e->queue == nullptr) e->runState = 5;
  return m;
}

int32_t PUSH_takeAccepted(PushEntry* e, int32_t* socket) {
  *socket = -1;
  if (e->kind != kPushSocket || !e->openedByApplication) return -1;
  if (e->runState != 6 || e->acceptedSocket < 0) return 0;
  *socket = e->acceptedSocket;
  e->acceptedSocket = -1;
  // The client now belongs to the application's connection: listen for the next one.
  e->runState = 4;
  if (e->listenerTimer) startListener(e);
  return 1;
}

bool PUSH_releaseFromApp(PushEntry* e) {
  if (!e->openedByApplication) return false;
  PUSH_control(e, 0);
  if (e->runState == 5) e->runState = 3;
  return true;
}

// Registers an application thread waiting for input on a claimed entry.
void PUSH_waitOnEntry(AsynchContext* c, PushEntry* e) {
  e->applicationWaiter = c;
  c->cleanupHook = forgetApplicationWaiter;
}
