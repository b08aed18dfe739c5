// The engine context (kept through the porting hooks), the handle table, the base object's
// life and the Engine and Object3D operations.
#include "m3g_core.h"

#include <cstring>

#include "m3g_anim.h"
#include "m3g_objects.h"

namespace m3g {

namespace {

// Handles carry a slot index in the low bits and the slot's generation above it, so a stale
// handle (its object died, the slot was reused) is refused rather than reaching a new object.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// Index 0 is kept out of use and the mask is the highest index that fits in a handle, so at most
// 1,048,575 objects can be alive at once.
constexpr uint32_t kMaxSlots = kIndexMask;  // slot 0 is never used

struct Slot {
  Object* obj;
  uint32_t generation;
};

struct Context : PortNew {
  Vec<Slot> slots;      // slots[0] unused
  Vec<uint32_t> freeSlots;
  int32_t lastError = 0;
  bool tearingDown = false;  // set by M3G_Engine_term: objects are freed without releases
  Weak graphics;
};

Context* ctx() { return static_cast<Context*>(M3GPort_getContext()); }

// Holds the error of an operation that ran while no engine was started, since there is no context
// to keep it in.
int32_t g_lastErrorNoEngine = 0;

}  // namespace

bool engineRunning() { return ctx() != nullptr; }

bool tearingDown() {
  Context* c = ctx();
  return c && c->tearingDown;
}

// The first walk is number 1 and a new object's visit mark is 0, so a fresh object never looks
// already visited.
uint32_t newWalk() {
  static uint32_t walk = 0;
  return ++walk;
}

// The reference points into the context, so it must not be kept past M3G_Engine_term.
Weak& graphicsInstance() {
  Context* c = ctx();
  require(c != nullptr, M3G_ERR_STATE);
  return c->graphics;
}

void setLastError(int32_t code) {
  if (Context* c = ctx()) {
    c->lastError = code;
  } else {
    g_lastErrorNoEngine = code;
  }
}

// Takes a slot, reusing the most recently freed one first, and builds the handle from it. The
// count stays at 0 until a Ref or handOut adds the first reference.
Object::Object(int32_t classId) : classId_(classId) {
  Context* c = ctx();
  require(c != nullptr, M3G_ERR_STATE);
  uint32_t index;
  if (!c->freeSlots.empty()) {
    index = c->freeSlots.back();
    c->freeSlots.pop_back();
  } else {
    if (c->slots.empty()) c->slots.push_back(Slot{nullptr, 0});
    // Checked before the push, so the new index is at most kIndexMask and cannot spill into the
    // generation bits.
    require(c->slots.size() <= kMaxSlots, M3G_ERR_OUT_OF_MEMORY);
    c->slots.push_back(Slot{nullptr, 0});
    // Freeing a slot must never allocate: the free list can always take every slot back.
    c->freeSlots.reserve(c->slots.capacity());
    index = static_cast<uint32_t>(c->slots.size() - 1);
  }
  Slot& s = c->slots[index];
  // The generation has 12 bits and skips 0 when it wraps: 0xFFF is followed by 1. A slot in use
  // therefore never has generation 0, and a bare slot index is never a valid handle. Slot 5 on
  // first use gives 0x00100005, and on its next use 0x00200005.
  s.generation = (s.generation + 1) & 0xFFF;
  if (s.generation == 0) s.generation = 1;
  s.obj = this;
  handle_ = (s.generation << kIndexBits) | index;
}

Object::~Object() {
  Context* c = ctx();
  if (!c) return;
  uint32_t index = handle_ & kIndexMask;
  if (index < c->slots.size() && c->slots[index].obj == this) {
    c->slots[index].obj = nullptr;
    // The free list was reserved when the slot was made, so this cannot allocate.
    c->freeSlots.push_back(index);
  }
}

// May delete this object, so the caller must not touch it afterwards unless it holds another
// reference.
void Object::release() {
  Context* c = ctx();
  if (c && c->tearingDown) return;
  if (--refs_ <= 0) delete this;
}

void Object::references(Vec<Object*>& out) const {
  for (const auto& t : tracks) out.push_back(t.get());
}

Object* Object::duplicate() const { fail(M3G_ERR_ARGUMENT); }

bool Object::animatable(int32_t) const { return false; }

void Object::applyAnimation(int32_t, const float*, int) {}

// Copying the tracks adds a reference to each one, so both objects share the same AnimationTrack
// objects, while the user parameter bytes are copied. The reference count and handle stay the
// copy's own.
void Object::copyBaseInto(Object* copy) const {
  copy->userID = userID;
  copy->tracks = tracks;
  copy->userParams = userParams;
}

Object* Weak::get() const { return lookup(h); }

Object* lookup(M3GHandle h) {
  Context* c = ctx();
  if (!c || h == 0) return nullptr;
  // With handle 0x00100005 the index is 5 and the generation 1. Once slot 5 has been reused its
  // generation is 2, so the old handle gives null.
  uint32_t index = h & kIndexMask;
  if (index == 0 || index >= c->slots.size()) return nullptr;
  const Slot& s = c->slots[index];
  if (s.obj == nullptr || s.generation != (h >> kIndexBits)) return nullptr;
  return s.obj;
}

// The added reference belongs to the caller, who gives it back with M3G_Object3D_release. A null
// object gives handle 0. The out pointer is not checked here, so operations call outp first.
void handOut(Object* o, M3GHandle* out) {
  if (o) o->addRef();
  *out = o ? o->handle() : 0;
}

}  // namespace m3g

using namespace m3g;

extern "C" {

// Starting an engine that already runs succeeds and leaves its context and objects as they are.
int32_t M3G_Engine_init(void) {
  if (M3GPort_getContext() != nullptr) return 1;
  try {
    auto* c = new Context();
    c->slots.reserve(64);
    c->freeSlots.reserve(64);
    c->slots.push_back(Slot{nullptr, 0});
    M3GPort_setContext(c);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void M3G_Engine_term(void) {
  Context* c = ctx();
  if (!c) return;
  // Objects still alive (held by callers that never released them) are freed one by one;
  // while that runs, releases between them do nothing, so no object is freed twice.
  c->tearingDown = true;
  // The context must stay set during this loop, because each destructor looks it up to clear its
  // slot and Ref reads the teardown flag from it. An object freed along the way leaves a null
  // slot, which is skipped.
  for (size_t i = 1; i < c->slots.size(); i++) {
    if (Object* o = c->slots[i].obj) delete o;
  }
  delete c;
  M3GPort_setContext(nullptr);
}

// The record must have room for five int32_t values.
int32_t M3G_Engine_getVersion(int32_t* record) {
  if (!record) return 0;
  const int32_t v[5] = {2, 2, 0, 438, 0};
  for (int i = 0; i < 5; i++) record[i] = v[i];
  return 1;
}

// Does not go through run, which would reset the error to M3G_ERR_NONE on success, and works
// without an engine too.
int32_t M3G_Engine_getLastError(int32_t* out) {
  if (!out) return 0;
  Context* c = ctx();
  *out = c ? c->lastError : g_lastErrorNoEngine;
  return 1;
}

int32_t M3G_Object3D_release(M3GHandle h) {
  return run([&] { as<Object>(h)->release(); });
}

int32_t M3G_Object3D_getRefCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Object>(h)->refCount(); });
}

int32_t M3G_Object3D_getClassId(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Object>(h)->classId(); });
}

int32_t M3G_Object3D_getUserID(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<Object>(h)->userID; });
}

int32_t M3G_Object3D_setUserID(M3GHandle h, int32_t value) {
  return run([&] { as<Object>(h)->userID = value; });
}

int32_t M3G_Object3D_getAnimationTrackCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = static_cast<int32_t>(as<Object>(h)->tracks.size()); });
}

int32_t M3G_Object3D_getAnimationTrack(M3GHandle h, int32_t index, M3GHandle* out) {
  return run([&] {
    Object* o = as<Object>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < o->tracks.size(), M3G_ERR_INDEX);
    handOut(o->tracks[index].get(), out);
  });
}

int32_t M3G_Object3D_addAnimationTrack(M3GHandle h, M3GHandle value) {
  return run([&] { addTrack(as<Object>(h), as<AnimationTrack>(value)); });
}

// Removes the first matching entry and drops the reference it held. A handle that matches no
// track, even a dead one, leaves the list unchanged and still succeeds.
int32_t M3G_Object3D_removeAnimationTrack(M3GHandle h, M3GHandle value) {
  return run([&] {
    Object* o = as<Object>(h);
    Object* t = lookup(value);
    for (size_t i = 0; i < o->tracks.size(); i++) {
      if (o->tracks[i].get() == t) {
        o->tracks.erase(o->tracks.begin() + static_cast<ptrdiff_t>(i));
        return;
      }
    }
  });
}

int32_t M3G_Object3D_animate(M3GHandle h, int32_t time, int32_t* out) {
  return run([&] { *outp(out) = animateAll(as<Object>(h), time); });
}

namespace {
/// Depth-first search for a user ID over this object and everything it refers to.
Object* findFrom(Object* o, int32_t id, uint32_t walk) {
  if (o->visit == walk) return nullptr;
  // Marked before going deeper, so shared objects are searched once and a cycle of references
  // ends. The starting object is itself a candidate.
  o->visit = walk;
  if (o->userID == id) return o;
  Vec<Object*> refs;
  o->references(refs);
  for (Object* r : refs) {
    if (Object* f = findFrom(r, id, walk)) return f;
  }
  return nullptr;
}
}  // namespace

int32_t M3G_Object3D_find(M3GHandle h, int32_t userID, M3GHandle* out) {
  return run([&] {
    Object* o = as<Object>(h);
    outp(out);
    handOut(findFrom(o, userID, newWalk()), out);
  });
}

// With null handles only the total is reported and count is ignored. Otherwise up to count handles
// are written, each with a reference the caller must release: 5 references and a count of 3 give 3
// handles and a result of 3.
int32_t M3G_Object3D_getReferences(M3GHandle h, int32_t count, M3GHandle* handles,
                                   int32_t* out) {
  return run([&] {
    Object* o = as<Object>(h);
    outp(out);
    Vec<Object*> refs;
    o->references(refs);
    int32_t n = static_cast<int32_t>(refs.size());
    if (handles) {
      require(count >= 0, M3G_ERR_ARGUMENT);
      int32_t m = count < n ? count : n;
      for (int32_t i = 0; i < m; i++) handOut(refs[i], &handles[i]);
      n = m;
    }
    *out = n;
  });
}

int32_t M3G_Object3D_removeUserParameters(M3GHandle h, void*) {
  return run([&] { as<Object>(h)->userParams.clear(); });
}

int32_t M3G_Object3D_getUserParameterID(M3GHandle h, int32_t index, int32_t* out) {
  return run([&] {
    Object* o = as<Object>(h);
    outp(out);
    require(index >= 0 && static_cast<size_t>(index) < o->userParams.size(), M3G_ERR_INDEX);
    *out = o->userParams[index].id;
  });
}

// Reports the full size even when fewer bytes are copied: a 10-byte value with count 4 copies 4
// bytes and gives 10. An index out of range succeeds with -1, unlike
// M3G_Object3D_getUserParameterID, which fails.
int32_t M3G_Object3D_getUserParameterValue(M3GHandle h, int32_t index, int32_t count,
                                           uint8_t* value, int32_t* out) {
  return run([&] {
    Object* o = as<Object>(h);
    outp(out);
    if (index < 0 || static_cast<size_t>(index) >= o->userParams.size()) {
      *out = -1;
      return;
    }
    const auto& v = o->userParams[index].value;
    if (value && count > 0) {
      size_t n = v.size() < static_cast<size_t>(count) ? v.size() : static_cast<size_t>(count);
      if (n) std::memcpy(value, v.data(), n);
    }
    *out = static_cast<int32_t>(v.size());
  });
}

int32_t M3G_Object3D_addUserParameter(M3GHandle h, int32_t id, int32_t count,
                                      const uint8_t* value) {
  return run([&] {
    Object* o = as<Object>(h);
    require(count >= 0 && (count == 0 || value), M3G_ERR_ARGUMENT);
    require(count <= kMaxElements, M3G_ERR_OUT_OF_MEMORY);
    // IDs are unique within an object: adding one that exists fails and keeps the old value.
    for (const auto& p : o->userParams) require(p.id != id, M3G_ERR_ARGUMENT);
    Object::UserParam p{id, Vec<uint8_t>(value, value + count)};
    o->userParams.push_back(std::move(p));
  });
}

int32_t M3G_Object3D_duplicate(M3GHandle h, M3GHandle* out) {
  return run([&] {
    Object* o = as<Object>(h);
    // Checked before the copy is made, as a failure after that would leave the new object with no
    // owner.
    outp(out);
    handOut(o->duplicate(), out);
  });
}

}  // extern "C"
