// The PIM port behind the natives: store connections (the first logs on to the item store,
// the end of the last logs off), the open lists by handle, and the serialisation of list
// opens: one opener at a time holds a (type, name, mode) entry of the named waiters, and a
// second opener of the same name and mode waits on its context until the holder closes.
// Everything here runs on the VM thread; the store completes every operation at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pim_lists.h"
#include "zelk_asynch.h"

namespace pim {

// Results of the port's operations.
enum : int32_t {
  kPortFailed = -128,
  kPortPending = -129,
};

// The store folder: the setting ZELK_PIM_STORE (a host folder), else "pim" in the data root's
// platform folder, which device paths cannot reach.
std::string storeFolder();

// Counts one connection for a PIM object, logging on first: 0, or kPortFailed.
int32_t openStore();
// Ends one connection; the last logs off and releases the table of waiting openers once none
// is left in it (an opener woken by that last close still needs its place).
void endConnection();
// The live connections.
int32_t connectionCount();
// The store while logged on, else null.
ItemStore* currentStore();

// The list-name record of a type (a count, then length-prefixed names); empty for others.
std::vector<uint8_t> listNameRecord(int32_t type);

// Opens a list of a type by name (null name: the type's own list) and mode for the caller's
// context. Returns a handle (> 0), kPortPending after putting the context into its wait state
// (another opener holds the same name and mode), or kPortFailed (an unknown name or type,
// memory). A woken waiter calls again and normally becomes the holder.
int32_t openList(int32_t type, const uint16_t* name, int32_t length, int32_t mode, AsynchContext* context);
// Closes a list by handle: wakes the openers waiting for its name and mode, destroys it and
// ends its connection. Unknown handles are ignored.
void closeList(int32_t handle);
// The kind of an open list's handle, 0 for none.
int32_t listKind(int32_t handle);
// The identifiers an open list's item walk goes through (listed when a walk starts), null for
// a handle that is not open.
std::vector<uint32_t>* walkListing(int32_t handle);
// The UTF-8 name of an open list's handle ("" for none).
std::string listName(int32_t handle);

// The number of (name, mode) entries held for a type, and of openers waiting (tests).
int32_t heldEntries(int32_t type);
int32_t waitingOpeners();

}  // namespace pim
