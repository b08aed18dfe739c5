// The push registry's natives of com.zelk.ams.PushRegistryImpl: direct natives over the list
// of push_registry.cpp and the delivery of push_delivery.cpp. Entries cross into Java as the
// address of their record in an int; every handle Java gives back is looked up in the list
// before use, so a stale or forged one does nothing. Failures come back as the PushError
// codes, which the Java side turns into its exceptions. Strings are read before anything is
// allocated on the Java heap (an allocation may move the arguments).
#include <cstdint>
#include <string>

#include "layout.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "push_registry.h"
#include "vmword.h"
#include "zelk_asynch.h"

using zelk::Addr;

namespace {

// The PushText of a Java String (null gives an empty text with length -1).
PushText textOf(Addr s) {
  if (s == 0) return PushText{nullptr, -1};
  return PushText{zelk::javaStringChars(s), zelk::javaStringLength(s)};
}

// Whether every String argument is present.
bool present(PushText t) { return t.length >= 0; }

// The entry of a handle Java holds, or null when no live record has that address.
PushEntry* entryOf(int32_t handle) {
  for (PushEntry* e = PUSH_firstEntry(); e; e = e->next) {
    if (static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)) == handle) return e;
  }
  return nullptr;
}

// The handle of an entry.
int32_t handleOf(PushEntry* e) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(e)); }

// A Java String of 8-bit text (each byte one char), or 0 when memory is short.
Addr stringOf(const std::string& text) {
  std::u16string units(text.begin(), text.end());
  for (char16_t& u : units) u = static_cast<char16_t>(static_cast<unsigned char>(u));
  return Zelk_NewStringFromUnicodeOrNull(reinterpret_cast<const uint16_t*>(units.data()),
                                         static_cast<int32_t>(units.size()));
}

// Fills an int array (as far as it reaches) with the handles; the count of entries.
int32_t fillHandles(Addr array, PushEntry** found, int32_t count) {
  if (array == 0) return count;
  int32_t capacity = zelk::ptr<zelk::ArrayHeader>(array)->length;
  int32_t* data = zelk::ptr<int32_t>(array + zelk::layout::ARRAY_DATA);
  for (int32_t i = 0; i < count && i < capacity; ++i) data[i] = handleOf(found[i]);
  return count;
}

// Upper bound of the list (PUSH_register refuses more).
constexpr int32_t kMaxHandles = 1024;

}  // namespace

extern "C" {

int32_t PushRegistryImpl_register(Addr connection, Addr filter, Addr midlet, Addr suite, Addr flags,
                                  int32_t runTime) {
  PushText c = textOf(connection), f = textOf(filter), m = textOf(midlet), s = textOf(suite), fl = textOf(flags);
  if (!present(c) || !present(f) || !present(m) || !present(s) || !present(fl)) return kPushIllegalArgument;
  return PUSH_register(c, f, m, s, fl, runTime != 0);
}

// The alarm of "midlet,suite,0000"; the previous time goes into previous[0].
int32_t PushRegistryImpl_registerAlarm(Addr text, uint32_t low, uint32_t high, Addr previous) {
  PushText t = textOf(text);
  if (!present(t) || previous == 0 || zelk::ptr<zelk::ArrayHeader>(previous)->length < 1) return kPushIllegalArgument;
  int64_t time = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  int64_t old = 0;
  PushError r = PUSH_registerAlarm(t, time, &old);
  uint32_t* out = zelk::ptr<uint32_t>(previous + zelk::layout::ARRAY_DATA);
  out[0] = static_cast<uint32_t>(old);
  out[1] = static_cast<uint32_t>(static_cast<uint64_t>(old) >> 32);
  return r;
}

// 1 unregistered, 0 no such entry, -kPushSecurity another suite's.
int32_t PushRegistryImpl_unregister(Addr connection, Addr suite) {
  PushText c = textOf(connection), s = textOf(suite);
  if (!present(c) || !present(s)) return 0;
  PushError error = kPushOk;
  int32_t r = PUSH_unregister(c, s, &error);
  return error != kPushOk ? -static_cast<int32_t>(error) : r;
}

int32_t PushRegistryImpl_listEntries(int32_t onlyAvailable, Addr suite, Addr out) {
  PushText s = textOf(suite);
  if (!present(s)) return 0;
  PushEntry* found[kMaxHandles];
  int32_t n = PUSH_listEntries(onlyAvailable != 0, s, found, kMaxHandles);
  return fillHandles(out, found, n < kMaxHandles ? n : kMaxHandles);
}

int32_t PushRegistryImpl_listAllEntries(Addr out) {
  PushEntry* found[kMaxHandles];
  int32_t n = PUSH_listAllEntries(found, kMaxHandles);
  return fillHandles(out, found, n < kMaxHandles ? n : kMaxHandles);
}

Addr PushRegistryImpl_entryField(int32_t handle, int32_t field) {
  PushEntry* e = entryOf(handle);
  std::string text;
  if (e == nullptr || !PUSH_getEntryField(e, field, &text)) return 0;
  return stringOf(text);
}

Addr PushRegistryImpl_ownEntryField(Addr connection, int32_t field, Addr suite) {
  PushText c = textOf(connection), s = textOf(suite);
  std::string text;
  if (!present(c) || !present(s) || !PUSH_getOwnEntryField(c, field, s, &text)) return 0;
  return stringOf(text);
}

void PushRegistryImpl_markSuiteEntries(Addr suite, int32_t carryOver) {
  PushText s = textOf(suite);
  if (present(s)) PUSH_markSuiteEntries(s, carryOver != 0);
}

void PushRegistryImpl_settleSuiteEntries(Addr suite, int32_t commit, int32_t runTime) {
  PushText s = textOf(suite);
  if (present(s)) PUSH_settleSuiteEntries(s, commit != 0, runTime != 0);
}

// The suite whose MIDlets run (claiming checks it); null when none runs.
void PushRegistryImpl_setRunningSuite(Addr suite) {
  if (suite == 0) {
    PUSH_setCurrentSuite(nullptr);
    return;
  }
  PushText s = textOf(suite);
  std::string name;
  for (int32_t i = 0; i < s.length; ++i) name.push_back(s.chars[i] > 0xFF ? '?' : static_cast<char>(s.chars[i]));
  PUSH_setCurrentSuite(name.c_str());
}

// Inside the blocking-native loop: an entry to deliver, or 0 (the context may wait).
void PushRegistryImpl_wakeListener() { PUSH_wakeListener(); }

int32_t PushRegistryImpl_waitForPush(int32_t stop) {
  PushEntry* e = PUSH_waitForPushIn(Zelk_currentAsynchContext(), stop != 0);
  return e ? handleOf(e) : 0;
}

void PushRegistryImpl_acknowledgeLaunch(int32_t handle) {
  if (PushEntry* e = entryOf(handle)) {
    if (e == PUSH_pendingDelivery()) PUSH_acknowledgeLaunch(e);
  }
}

void PushRegistryImpl_finishDelivery(int32_t handle) {
  if (PushEntry* e = entryOf(handle)) {
    if (e == PUSH_pendingDelivery()) PUSH_finishDelivery(e);
  }
}

}  // extern "C"
