// The kit's object model: the engine context with its handle table, the base of every engine
// object (reference count, user ID, animation tracks, user parameters), counted and weak
// references, the error path of the C operations, and containers over the porting hooks.
#ifndef ZELK_M3G_CORE_H
#define ZELK_M3G_CORE_H

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "m3g_kit.h"

namespace m3g {

/// Thrown inside the kit to fail the current operation with an API error number.
struct KitError {
  int32_t code;
};

/// Fails the current operation with the error number.
[[noreturn]] inline void fail(int32_t code) { throw KitError{code}; }

/// Fails with error number code unless cond holds.
inline void require(bool cond, int32_t code) {
  if (!cond) fail(code);
}

/// Standard allocator over the porting hooks; a failure becomes error 2.
template <class T>
struct PortAlloc {
  using value_type = T;
  PortAlloc() = default;
  template <class U>
  PortAlloc(const PortAlloc<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = M3GPort_malloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { M3GPort_free(p); }
  template <class U>
  bool operator==(const PortAlloc<U>&) const { return true; }
  template <class U>
  bool operator!=(const PortAlloc<U>&) const { return false; }
};

template <class T>
using Vec = std::vector<T, PortAlloc<T>>;

/// Objects the kit allocates through the porting hooks.
struct PortNew {
  static void* operator new(size_t size) {
    void* p = M3GPort_malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void operator delete(void* p) { M3GPort_free(p); }
};

class Object;
class AnimationTrack;

/// A counted reference to an engine object: holding one keeps the object alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) { grab(); }  // NOLINT: implicit on purpose, as for a raw pointer
  Ref(const Ref& o) : p_(o.p_) { grab(); }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~Ref() { drop(); }
  Ref& operator=(const Ref& o) {
    T* old = p_;
    p_ = o.p_;
    grab();
    dropPtr(old);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void grab();
  void drop() { dropPtr(p_); }
  static void dropPtr(T* p);
  T* p_ = nullptr;
};

/// The base of every engine object.
class Object : public PortNew {
 public:
  explicit Object(int32_t classId);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int32_t classId() const { return classId_; }
  M3GHandle handle() const { return handle_; }
  int32_t refCount() const { return refs_; }
  void addRef() { refs_++; }
  void release();

  /// Appends the objects this one refers to directly (not parents or alignment targets).
  virtual void references(Vec<Object*>& out) const;
  /// A copy of this object: nodes with their descendants, components shared.
  virtual Object* duplicate() const;
  /// Whether an animation track of this property may target this object.
  virtual bool animatable(int32_t property) const;
  /// Applies a blended animated value (n components) of a property.
  virtual void applyAnimation(int32_t property, const float* value, int n);

  int32_t userID = 0;
  uint32_t visit = 0;  // the last walk that reached this object (see newWalk)
  Vec<Ref<AnimationTrack>> tracks;
  struct UserParam {
    int32_t id;
    Vec<uint8_t> value;
  };
  Vec<UserParam> userParams;

 protected:
  /// Copies the Object3D state (user ID, tracks, user parameters) into a copy.
  void copyBaseInto(Object* copy) const;

 private:
  int32_t classId_;
  int32_t refs_ = 0;
  M3GHandle handle_ = 0;
};

/// Whether M3G_Engine_term is freeing the objects left alive (links between them are dead).
bool tearingDown();

template <class T>
void Ref<T>::grab() {
  if (p_) static_cast<Object*>(p_)->addRef();
}
template <class T>
void Ref<T>::dropPtr(T* p) {
  if (p && !tearingDown()) static_cast<Object*>(p)->release();
}

/// A weak reference: the object's handle, looked up again on use (null once it died).
struct Weak {
  M3GHandle h = 0;
  void set(Object* o) { h = o ? o->handle() : 0; }
  Object* get() const;
};

/// A new object (reference count 0) while an operation builds it: freed if the operation
/// fails before take() hands it on.
template <class T>
class Owned {
 public:
  explicit Owned(T* p) : p_(p) {}
  ~Owned() { delete p_; }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T* take() {
    T* r = p_;
    p_ = nullptr;
    return r;
  }

 private:
  T* p_;
};

/// A new walk number: a walk over references marks each object it reaches with it, so it
/// visits every object once in time proportional to the objects.
uint32_t newWalk();

/// The object a handle names, or null.
Object* lookup(M3GHandle h);
/// The object of class T that a handle names: 0 fails with error 16, a dead handle or one of
/// another class with error 15.
template <class T>
T* as(M3GHandle h) {
  require(h != 0, M3G_ERR_NULL);
  Object* o = lookup(h);
  require(o != nullptr, M3G_ERR_ARGUMENT);
  T* t = dynamic_cast<T*>(o);
  require(t != nullptr, M3G_ERR_ARGUMENT);
  return t;
}
/// As as<T>, but handle 0 gives null.
template <class T>
T* asOrNull(M3GHandle h) {
  return h == 0 ? nullptr : as<T>(h);
}

/// Hands an object out through an out parameter with one reference for the caller.
void handOut(Object* o, M3GHandle* out);
/// Hands a newly made object (reference count 0) out with its first reference.
template <class T>
void handOutNew(T* o, M3GHandle* out) {
  handOut(o, out);
}

/// The engine's one Graphics3D (weak; 0 until first asked for), kept per engine start.
Weak& graphicsInstance();
/// Whether the engine was started.
bool engineRunning();
/// Sets the last error number.
void setLastError(int32_t code);

/// Runs the body of a C operation: 1 on success, 0 with the last error set on a failure.
template <class F>
int32_t run(F&& body) {
  try {
    require(engineRunning(), M3G_ERR_STATE);
    body();
    setLastError(M3G_ERR_NONE);
    return 1;
  } catch (const KitError& e) {
    setLastError(e.code);
  } catch (const std::bad_alloc&) {
    setLastError(M3G_ERR_OUT_OF_MEMORY);
  }
  return 0;
}

/// Checks an out pointer.
template <class T>
T* outp(T* p) {
  require(p != nullptr, M3G_ERR_NULL);
  return p;
}

/// Bytes and items an operation may be asked to hold at once, whatever a caller or a file
/// claims: larger requests fail with error 2 before anything is allocated.
constexpr int64_t kMaxElements = 1 << 24;

/// The deepest node hierarchy the engine holds (walks over it recurse).
constexpr int32_t kMaxDepth = 512;

}  // namespace m3g

#endif  // ZELK_M3G_CORE_H
