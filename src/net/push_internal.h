// What the push registry's store and its active side share inside the registry.
#ifndef ZELK_NET_PUSH_INTERNAL_H
#define ZELK_NET_PUSH_INTERNAL_H

#include <string>

#include "push_registry.h"

namespace push {

extern PushEntry* gList;
extern bool gDirty;
extern PushEntry* gPending;          // handed to the push listener, not yet finished
extern AsynchContext* gListenerWaiter;  // the push listener's context while it waits

// The text as 8-bit characters (above 0xFF becomes '?').
std::string toLatin1(PushText t);
// Field n (0..4) of the entry text; empty when missing.
std::string field(const PushEntry* e, int n);
// The clock of System.currentTimeMillis.
int64_t now();
// The time of an alarm entry.
int64_t alarmTime(const PushEntry* e);
// The running suite's storage name; false when none runs.
bool haveCurrentSuite(std::string* suite);
// Parses the entry's line into its fields; false when it makes no entry.
bool parseEntry(PushEntry* e);
// Closes a socket or SMS entry's listener and the accepted connection (run state 0).
void closeListener(PushEntry* e);
// Frees an entry with its queue and listener (it must be unlinked).
void freeEntry(PushEntry* e);
// Wakes and clears the listener waiter.
void wakeListenerWaiter();
// Saves the list when it differs from the file.
void saveIfDirty();

}  // namespace push

#endif
