// The push registry's native side: every push registration of every installed suite as a
// PushEntry in one list in memory and in "pushlist.txt" below the base directory, the install
// bookkeeping, and the active side that arms a listener per entry (a listening socket driven
// by a NativeTimer, a port of the SMS layer, a due time), filters what arrives and hands one
// deliverable entry at a time to the Java push listener. Everything runs on the VM thread.
// Strings arrive as UTF-16 units with a length (as natives see Java Strings); results that
// Java turns into exceptions are the PushError codes below.
#ifndef ZELK_NET_PUSH_REGISTRY_H
#define ZELK_NET_PUSH_REGISTRY_H

#include <cstdint>
#include <string>

#include "zelk_asynch.h"

struct WmaMessage;

// Outcomes the natives turn into Java exceptions (none carries a message).
enum PushError : int32_t {
  kPushOk = 0,
  kPushIOException = 1,
  kPushConnectionNotFound = 2,
  kPushIllegalArgument = 3,
  kPushSecurity = 4,
  kPushOutOfMemory = 5,
};

enum PushKind : uint8_t { kPushDeleted = 0, kPushAlarm = 1, kPushSocket = 2, kPushSms = 4 };

// Mode bits of PUSH_control, applied in the order 1, 2, 8, 4.
enum : int32_t { kPushRearm = 1, kPushClose = 2, kPushDelete = 4, kPushArm = 8 };

enum : int32_t {
  kPushLineLimit = 512,      // a file line (with 'P' and the line feed) must be shorter
  kPushQueueLimit = 20,      // messages queued on one SMS entry
  kPushDefaultWait = 5000,   // the listener's wait without a near alarm
  kPushNothing = -2,         // PUSH_nextDelivery: nothing, no time limit
  kPushFound = -1,           // PUSH_nextDelivery: an entry is ready
  kSmsPushOwned = 0x10000,   // flag of an SMS port registration made by the registry
};

struct PushEntry {
  PushEntry* next;
  uint8_t runState;
  uint8_t registrationState;
  uint8_t deliveryHold;
  uint8_t kind;
  uint16_t flags;
  uint32_t portOrTimeLow;
  int32_t socketOrTimeHigh;
  NativeTimer* listenerTimer;
  uint32_t timerWaiting;
  uint32_t timerLinked;
  AsynchContext* applicationWaiter;
  uint32_t openedByApplication;
  int32_t acceptedSocket;
  WmaMessage* queue;
  char line[kPushLineLimit];  // 'P' and the entry text, NUL-terminated
};

// A Java String as natives see it.
struct PushText {
  const uint16_t* chars;
  int32_t length;
};

// The PushText of a NUL-terminated ASCII string held by the caller (tests, the glue).
struct PushAscii {
  std::u16string units;
  explicit PushAscii(const char* s);
  PushText text() const { return PushText{reinterpret_cast<const uint16_t*>(units.data()), static_cast<int32_t>(units.size())}; }
};

// The base directory (the "File.basedir" value, a device path ending in '/'); set before loading.
void PUSH_setBaseDir(const char* baseDir);
// The clock of System.currentTimeMillis; null restores the wall clock.
void PUSH_setClock(int64_t (*now)());
// The storage name of the suite of the running MIDlet (claiming checks it); null clears it.
void PUSH_setCurrentSuite(const char* suite);

// Registers a connection; kPushOk or the error. Field checks refuse what could rewrite
// the list: ',', control characters and anything outside printable ASCII in any field.
PushError PUSH_register(PushText connection, PushText filter, PushText midlet, PushText suite, PushText flags,
                        bool runTime);
// Adds, moves or cancels the alarm of "midlet,suite,0000"; *previous gets the old time or 0.
PushError PUSH_registerAlarm(PushText entryText, int64_t time, int64_t* previous);
// 1 closed and deleted, 0 no such entry; kPushSecurity through *error for another suite's.
int32_t PUSH_unregister(PushText connection, PushText suite, PushError* error);
// The suite's socket and SMS entries (only those in run state 6 when onlyAvailable); up to
// capacity handles into out; the count.
int32_t PUSH_listEntries(bool onlyAvailable, PushText suite, PushEntry** out, int32_t capacity);
// Every live entry; up to capacity handles into out; the count.
int32_t PUSH_listAllEntries(PushEntry** out, int32_t capacity);
// Field 0..4 of the entry text; false for a bad field number.
bool PUSH_getEntryField(const PushEntry* entry, int32_t field, std::string* out);
// The field of the entry with that connection when it belongs to the suite.
bool PUSH_getOwnEntryField(PushText connection, int32_t field, PushText suite, std::string* out);
// Install bookkeeping (carry-over: an update starts; else the suite's entries go).
void PUSH_markSuiteEntries(PushText suite, bool carryOver);
// Settles the suite's entries after an install (runTime clear) or a run-time registration.
void PUSH_settleSuiteEntries(PushText suite, bool commit, bool runTime);

// The VM loop's calls.
extern "C" void PUSH_load(int32_t arm);
extern "C" void PUSH_armAll();
extern "C" void PUSH_resetAfterRestart();
extern "C" void PUSH_shutdown();

// Controls an entry with the mode bits above.
void PUSH_control(PushEntry* entry, int32_t mode);
// Next delivery: kPushFound with *found, kPushNothing, or the milliseconds to wait.
int32_t PUSH_nextDelivery(bool stop, bool pollSms, PushEntry** found);
// An entry to deliver, or null with the context set to wait (none while one is pending).
PushEntry* PUSH_waitForPushIn(AsynchContext* context, bool stop);
// The launch was requested: the pending delivery ends.
void PUSH_acknowledgeLaunch(PushEntry* entry);
// The delivery ended without a launch.
void PUSH_finishDelivery(PushEntry* entry);
// Claims the entry of kind and port for the running suite's own connection; null when none.
PushEntry* PUSH_claimEntry(int32_t kind, int32_t port, PushError* error);
// A claimed socket entry's accepted client: 1 with its socket moved to *socket (the entry
// listens again), 0 when none has come yet, -1 when the entry is not claimed (closed).
int32_t PUSH_takeAccepted(PushEntry* entry, int32_t* socket);
// PUSH_claimEntry for SMS, waking the SMS receive waiter when an entry was claimed.
PushEntry* PUSH_claimSmsEntry(int32_t port, PushError* error);
// The next queued message of a claimed SMS entry in run state 6, or null.
WmaMessage* PUSH_takeMessage(PushEntry* entry);
// Records an application thread waiting for input on a claimed entry.
void PUSH_waitOnEntry(AsynchContext* context, PushEntry* entry);
// Gives a claimed entry back after the Java side ended; true when it acted.
bool PUSH_releaseFromApp(PushEntry* entry);
// Reads one message for every SMS entry that listens.
void PUSH_pollSms();
// Queues a message on the SMS entry of its destination port (or frees it).
void PUSH_queueSms(WmaMessage* message);
// Wakes and clears the listener waiter.
void PUSH_wakeListener();

// Matches a peer's dotted address against a socket filter.
bool PUSH_matchSocketFilter(const char* filter, const char* address);
// Matches a sender address against an SMS filter.
bool PUSH_matchSmsFilter(const char* filter, const char* sender);

// For tests: the list head, the pending delivery, and the number of messages queued on an entry.
PushEntry* PUSH_firstEntry();
PushEntry* PUSH_pendingDelivery();
int32_t PUSH_queueLength(const PushEntry* entry);
// For tests and the reader's fuzzer: parses file text into a fresh list (no file involved).
void PUSH_loadFromText(const char* bytes, size_t size);
// For tests: the host path of "pushlist.txt" under the base directory; false when unusable.
bool PUSH_listPath(std::string* hostPath);

#endif
