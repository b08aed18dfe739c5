// Store connections, open lists and the serialised opens of the PIM port (see pim_port.h).
#include "pim_port.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "wce/dataroot.h"

namespace pim {

namespace {

constexpr int32_t kTypes = 3;
constexpr int32_t kModes = 3;
constexpr int32_t kWaitingGrowth = 16;
constexpr int32_t kMaxLists = 4095;  // a handle keeps the slot in its low 12 bits

const char* const kListNames[kTypes] = {"Contacts", "Events", "Tasks"};

// One open list: its kind and mode, and the identifiers its current item walk goes through;
// the generation tells a stale handle from a live one.
struct ListSlot {
  bool used = false;
  int32_t kind = 0;
  int32_t mode = 0;
  uint32_t generation = 0;
  std::vector<uint32_t> walk;
};

std::unique_ptr<ItemStore> gStore;
int32_t gConnections = 0;
std::vector<ListSlot> gLists;
// Entries per type and mode: the waiters' value setter matches names only, so each registry
// holds one name, and a mode's entry is never confused with another mode's.
NamedWaiter* gWaiters[kTypes][kModes] = {};
AsynchContext** gWaiting = nullptr;
int32_t gWaitingCapacity = 0;

// The UTF-16 form of a type's list name.
std::vector<uint16_t> wideName(int32_t type) {
  const char* n = kListNames[type - 1];
  return std::vector<uint16_t>(n, n + std::strlen(n));
}

// Whether the given name is the type's own list (a null name always is).
bool isOwnName(int32_t type, const uint16_t* name, int32_t length) {
  if (name == nullptr) return true;
  std::vector<uint16_t> own = wideName(type);
  return static_cast<size_t>(length) == own.size() &&
         (length == 0 || std::memcmp(name, own.data(), own.size() * sizeof(uint16_t)) == 0);
}

bool logon() {
  if (gStore) return true;
  gStore.reset(new (std::nothrow) ItemStore(storeFolder()));
  return gStore != nullptr;
}

void logoff() { gStore.reset(); }

// Counts a list's connection (logging on at none; a failed logon is not counted).
void countListConnection() {
  if (gConnections > 0) {
    ++gConnections;
  } else if (logon()) {
    gConnections = 1;
  }
}

// Records a waiting context once; false when the table cannot grow.
bool addWaiting(AsynchContext* context) {
  int32_t freeSlot = -1;
  for (int32_t i = 0; i < gWaitingCapacity; ++i) {
    if (gWaiting[i] == context) return true;
    if (gWaiting[i] == nullptr && freeSlot < 0) freeSlot = i;
  }
  if (freeSlot < 0) {
    auto* grown = new (std::nothrow) AsynchContext*[gWaitingCapacity + kWaitingGrowth]();
    if (grown == nullptr) return false;
    if (gWaitingCapacity > 0) std::memcpy(grown, gWaiting, gWaitingCapacity * sizeof(AsynchContext*));
    delete[] gWaiting;
    gWaiting = grown;
    freeSlot = gWaitingCapacity;
    gWaitingCapacity += kWaitingGrowth;
  }
  gWaiting[freeSlot] = context;
  return true;
}

// Removes a context from the waiting table; whether it was there.
bool takeWaiting(AsynchContext* context) {
  for (int32_t i = 0; i < gWaitingCapacity; ++i) {
    if (gWaiting[i] == context) {
      gWaiting[i] = nullptr;
      return true;
    }
  }
  return false;
}

void releaseWaiting() {
  delete[] gWaiting;
  gWaiting = nullptr;
  gWaitingCapacity = 0;
}

// A new list slot's handle, 0 when the table is full.
int32_t newList(int32_t kind, int32_t mode) {
  size_t index = 0;
  while (index < gLists.size() && gLists[index].used) ++index;
  if (index == gLists.size()) {
    if (gLists.size() >= static_cast<size_t>(kMaxLists)) return 0;
    gLists.emplace_back();
  }
  ListSlot& s = gLists[index];
  s.used = true;
  s.kind = kind;
  s.mode = mode;
  s.walk.clear();
  s.generation = (s.generation + 1) & 0x7FFFF;
  return static_cast<int32_t>((s.generation << 12) | static_cast<uint32_t>(index + 1));
}

// The slot of a live handle, or null.
ListSlot* slotOf(int32_t handle) {
  if (handle <= 0) return nullptr;
  size_t index = (static_cast<uint32_t>(handle) & 0xFFF);
  if (index == 0 || index > gLists.size()) return nullptr;
  ListSlot& s = gLists[index - 1];
  if (!s.used || s.generation != (static_cast<uint32_t>(handle) >> 12)) return nullptr;
  return &s;
}

}  // namespace

std::string storeFolder() {
  const char* setting = std::getenv("ZELK_PIM_STORE");
  if (setting != nullptr && setting[0] != '\0') return setting;
  return wce::platformStateDir() + "/pim";
}

int32_t openStore() {
  if (gConnections > 0) {
    ++gConnections;
    return 0;
  }
  if (!logon()) return kPortFailed;
  gConnections = 1;
  return 0;
}

void endConnection() {
  if (gConnections <= 0) return;
  if (--gConnections == 0) {
    // Openers woken by the close that ended the last connection still need their places.
    if (waitingOpeners() == 0) releaseWaiting();
    logoff();
  }
}

int32_t connectionCount() { return gConnections; }

ItemStore* currentStore() { return gStore.get(); }

std::vector<uint8_t> listNameRecord(int32_t type) {
  if (type < 1 || type > kTypes) return {};
  const char* n = kListNames[type - 1];
  uint32_t len = static_cast<uint32_t>(std::strlen(n));
  std::vector<uint8_t> r = {0, 0, 0, 1, static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                            static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
  r.insert(r.end(), n, n + len);
  return r;
}

int32_t openList(int32_t type, const uint16_t* name, int32_t length, int32_t mode, AsynchContext* context) {
  // The name is checked before any entry is made, so a refused open leaves none behind.
  if (type < 1 || type > kTypes || mode < 1 || mode > kModes || context == nullptr || length < 0 ||
      !isOwnName(type, name, length)) {
    return kPortFailed;
  }
  std::vector<uint16_t> own = wideName(type);
  NamedWaiter** registry = &gWaiters[type - 1][mode - 1];
  int32_t joined = Zelk_addNamedWaiter(registry, own.data(), static_cast<int32_t>(own.size()), mode);
  if (joined == 3) return kPortFailed;
  if (joined == 0) {
    if (!addWaiting(context)) return kPortFailed;
    context->state = kAsynchWaitRequested;
    return kPortPending;
  }
  bool firstCall = context->state == kAsynchFirstCall;
  bool wokenWaiter = takeWaiting(context);
  int32_t handle = (firstCall || wokenWaiter) ? newList(type, mode) : 0;
  if (handle == 0) {
    // No list could be made (or no operation of this caller is under way): the entry goes,
    // and whoever queued behind it tries again.
    Zelk_wakeNamedWaiters(registry, 0, mode);
    return kPortFailed;
  }
  Zelk_setNamedWaiterValue(registry, own.data(), static_cast<int32_t>(own.size()), handle);
  countListConnection();
  return handle;
}

void closeList(int32_t handle) {
  ListSlot* s = slotOf(handle);
  if (s == nullptr) return;
  Zelk_wakeNamedWaiters(&gWaiters[s->kind - 1][s->mode - 1], handle, s->mode);
  s->used = false;
  std::vector<uint32_t>().swap(s->walk);
  endConnection();
}

int32_t listKind(int32_t handle) {
  ListSlot* s = slotOf(handle);
  return s == nullptr ? 0 : s->kind;
}

std::vector<uint32_t>* walkListing(int32_t handle) {
  ListSlot* s = slotOf(handle);
  return s == nullptr ? nullptr : &s->walk;
}

std::string listName(int32_t handle) {
  ListSlot* s = slotOf(handle);
  return s == nullptr ? std::string() : kListNames[s->kind - 1];
}

int32_t heldEntries(int32_t type) {
  int32_t n = 0;
  if (type < 1 || type > kTypes) return 0;
  for (NamedWaiter* const& head : gWaiters[type - 1]) {
    for (NamedWaiter* w = head; w != nullptr; w = w->next) ++n;
  }
  return n;
}

int32_t waitingOpeners() {
  int32_t n = 0;
  for (int32_t i = 0; i < gWaitingCapacity; ++i) n += gWaiting[i] != nullptr;
  return n;
}

}  // namespace pim
