// Objects and arrays over the heap: allocation entries, identity hashes, resizeArray,
// multi-dimensional arrays, the type checks (instanceof, checkcast, the array-store check,
// isAssignableFrom), built-in exceptions, String interning and the deep copy between tasks.
#pragma once

#include <cstdint>

#include "heap.h"
#include "objectmodel.h"
#include "vmstatus.h"
#include "vmword.h"

namespace zelk {

// The identity-hash generator's start value.
constexpr uint32_t kHashSeed = 0x0F123456;

// Class descriptors the runtime core needs by name (filled at start-up from the class table).
struct KnownClasses {
  Addr object = 0;
  Addr string = 0;
  Addr charArray = 0;
  Addr reference = 0;       // java.lang.ref.Reference
  Addr task = 0;            // shared, never deep-copied
  Addr builtin[kBuiltinExceptionCount] = {};  // by built-in exception number (0 where fatal)
};

// Calls from the core into the Java side that this module cannot make itself.
class ObjectHooks {
 public:
  virtual ~ObjectHooks() = default;
  // Fills the backtrace of a freshly allocated Throwable.
  virtual void fillBacktrace(Addr throwable) {}
};

// isAssignableFrom(T, S): whether a value of class S may be stored in a variable of class T.
bool isAssignableFrom(Addr t, Addr s);
// isInstanceOf: the instanceof test (null is no instance).
bool isInstanceOf(Addr object, Addr cls);
// checkCast: the object, or 0 with a ClassCastException requested.
Addr checkCast(Addr object, Addr cls, VmStatus* st);
// checkArrayStore: null array, then index bounds, then element type; stores on success.
bool checkArrayStore(Addr array, int32_t index, Addr value, VmStatus* st);
// The descriptor of an object's class.
inline Addr classOfObject(Addr o) { return dispatch::classOf(loadWord(o)); }
// True for java.lang.Object: a class without superclass that is neither an interface nor a
// primitive.
bool isObjectClass(Addr cls);
// The byte offset of the finalization link word of a finalizable class, or 0.
uint32_t finalizationLinkOffset(Addr cls);
// The code of method `index` of interface itf for object, from its class's block for itf;
// 0 when its class does not implement itf.
Addr interfaceMethod(Addr object, Addr itf, uint32_t index);

// The object space: allocation and the object operations that need the heap.
class ObjectSpace {
 public:
  explicit ObjectSpace(Heap& heap) : heap_(heap) {}

  // The classes the core knows by name.
  KnownClasses& known() { return known_; }
  // Hooks to the Java side.
  void setHooks(ObjectHooks* h) { hooks_ = h; }
  // The heap.
  Heap& heap() { return heap_; }

  // allocateObject: a cleared instance of the class, linked for finalization when needed.
  Addr allocateObject(Addr cls, VmStatus* st);
  // allocateArray: a cleared array of the array class.
  Addr allocateArray(int32_t length, Addr arrayClass, VmStatus* st);
  // tryAllocateObject / tryAllocateArray: the same, 0 instead of a throw.
  Addr tryAllocateObject(Addr cls);
  Addr tryAllocateArray(int32_t length, Addr arrayClass);
  // allocateMultiArray: count elements, element 0 the given sub-array, the rest its shape.
  Addr allocateMultiArray(int32_t count, Addr first, Addr arrayClass, VmStatus* st);
  // copyArrayShape: a fresh array of the template's class and length, nested by element 0.
  Addr copyArrayShape(Addr tmpl, VmStatus* st);
  // resizeArray: in place when the block does not grow (the tail becomes a filler), else a new
  // array of the new length (contents not copied).
  Addr resizeArray(Addr array, int32_t newLength, VmStatus* st);

  // identityHash: the object's hash, assigned from the generator on first use.
  int32_t identityHash(Addr object);
  // Seeds the identity-hash generator.
  void seedHash(uint32_t g) { hashGenerator_ = g; }

  // newBuiltinException: the exception object of a built-in number, or 0 (with Fatal
  // "unknown exception type" for numbers that name none).
  Addr newBuiltinException(uint32_t index, VmStatus* st);

  // internString: the interned String equal to s (0 when absent and add is false).
  Addr internString(Addr s, bool add, VmStatus* st);
  // Sets the image intern table (String[2048]) and creates the dynamic one (String[64]).
  bool initInterning(Addr imageTable, Addr stringArrayClass, VmStatus* st);

  // Reference.link: stores the referent and pushes the reference on the global list.
  void linkReference(Addr reference, Addr referent);

  // deepCopy: a copy of a value for another task; cycles and shared sub-objects are copied
  // once; objects holding a finalization link, and graphs nested more than 32 levels deep,
  // are refused (0 with an Error requested).
  Addr deepCopy(Addr value, VmStatus* st);

 private:
  // A cleared block of size bytes with its DispatchTable written, or 0.
  Addr allocate(uint32_t size, Addr dispatchTable);
  // The array size for length under the array class, or 0 when too large.
  bool arraySize(int32_t length, Addr arrayClass, uint32_t* size) const;
  // Copies a String into a new pinned String for the dynamic intern table.
  Addr pinnedStringCopy(Addr s, VmStatus* st);
  // Deep copy of one value with the visited table.
  Addr copyValue(Addr v, struct CopyTable& seen, VmStatus* st);

  Heap& heap_;
  KnownClasses known_;
  ObjectHooks defaultHooks_;
  ObjectHooks* hooks_ = &defaultHooks_;
  uint32_t hashGenerator_ = kHashSeed;
  Addr imageInternTable_ = 0;
  Addr stringArrayClass_ = 0;
};

}  // namespace zelk
