// Objects and arrays: allocation entries, identity hashes, array resizing and shapes, type
// checks, built-in exceptions, String interning and the deep copy between tasks.
#include "objects.h"

#include <cstring>

#include "classimage.h"

namespace zelk {

namespace {
constexpr uint32_t kArrayLimit = 0x7fff0000;
constexpr uint32_t kDynamicInternBuckets = 64;

// The descriptor at address c.
ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }
// The array header at a.
ArrayHeader& arr(Addr a) { return *ptr<ArrayHeader>(a); }
// The address of element i of a reference array.
Addr elementSlot(Addr a, int32_t i) { return a + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i); }
// True for primitive classes.
bool isPrimitive(Addr c) { return (desc(c).flags & classflag::kPrimitive) != 0; }
// True for array classes.
bool isArrayClass(Addr c) { return (desc(c).flags & classflag::kArray) != 0; }
// True for interfaces.
bool isInterface(Addr c) { return (desc(c).flags & classflag::kInterface) != 0; }
// True when the object is an array (negative instance size word).
bool isArrayObject(Addr o) { return dispatch::isArraySize(dispatch::sizeWord(loadWord(o))); }
// True when the object is an array of references.
bool isReferenceArray(Addr o) {
  uint32_t w = dispatch::sizeWord(loadWord(o));
  return dispatch::isArraySize(w) && (w & arraysize::kReferenceElements) != 0;
}

// Pushes local roots and pops them when the scope ends.
class LocalRoots {
 public:
  explicit LocalRoots(Heap& h) : heap_(h) {}
  ~LocalRoots() { heap_.popLocalRoots(count_); }
  // Adds a root and returns its slot.
  Addr add(Addr v) {
    ++count_;
    return heap_.pushLocalRoot(v);
  }

 private:
  Heap& heap_;
  uint32_t count_ = 0;
};
}  // namespace

// java.lang.Object: no superclass, not an interface, array or primitive.
bool isObjectClass(Addr cls) {
  const ClassDescriptor& d = desc(cls);
  return d.superclass == 0 &&
         (d.flags & (classflag::kInterface | classflag::kPrimitive | classflag::kArray)) == 0;
}

// Whether S's instances are assignable to T.
bool isAssignableFrom(Addr t, Addr s) {
  if (t == s) return true;
  if (isPrimitive(t) || isPrimitive(s)) return false;
  if (isObjectClass(t)) return true;
  if (isArrayClass(t)) {
    return isArrayClass(s) && isAssignableFrom(desc(t).superclass, desc(s).superclass);
  }
  if (isArrayClass(s)) return false;
  const ClassDescriptor& ds = desc(s);
  if (ds.depth() >= 2 && ds.superclass != 0 && isAssignableFrom(t, ds.superclass)) return true;
  if (isInterface(t) && ds.interfaces != 0) {
    int32_t n = arr(ds.interfaces).length;
    for (int32_t i = 0; i < n; ++i) {
      Addr itf = loadWord(elementSlot(ds.interfaces, i));
      if (itf != 0 && isAssignableFrom(t, itf)) return true;
    }
  }
  return false;
}

// The instanceof test through the ancestor display and the interface blocks.
bool isInstanceOf(Addr object, Addr cls) {
  if (object == 0) return false;
  Addr v = loadWord(object);
  const ClassDescriptor& d = desc(cls);
  if (d.dispatchTable == v) return true;
  int32_t depth = d.depth();
  if (depth > layout::DT_MAX_DISPLAY_DEPTH) return isAssignableFrom(cls, dispatch::classOf(v));
  if (isObjectClass(cls)) return true;
  if (depth >= 1 && dispatch::ancestor(v, depth) == cls) return true;
  if (isInterface(cls)) {
    for (Addr b = dispatch::firstInterfaceBlock(v); b != 0; b = loadWord(b + layout::IB_NEXT)) {
      if (loadWord(b + layout::IB_INTERFACE) == cls) return true;
    }
    return false;
  }
  if (dispatch::isArraySize(dispatch::sizeWord(v))) {
    return isAssignableFrom(cls, dispatch::classOf(v));
  }
  return false;
}

// checkcast: null passes; a failing test requests ClassCastException.
Addr checkCast(Addr object, Addr cls, VmStatus* st) {
  if (object == 0 || isInstanceOf(object, cls)) return object;
  st->set(ThrowKind::ClassCast);
  return 0;
}

// aastore: null array, then bounds, then the element type; the store itself.
bool checkArrayStore(Addr array, int32_t index, Addr value, VmStatus* st) {
  if (array == 0) {
    st->set(ThrowKind::NullPointer);
    return false;
  }
  if (index < 0 || index >= arr(array).length) {
    st->set(ThrowKind::ArrayIndexOutOfBounds);
    return false;
  }
  Addr element = desc(classOfObject(array)).superclass;
  if (value != 0 && !isInstanceOf(value, element)) {
    st->set(ThrowKind::ArrayStore);
    return false;
  }
  storeWord(elementSlot(array, index), value);
  return true;
}

// The link word offset: the last word of the topmost finalizable ancestor's layout.
uint32_t finalizationLinkOffset(Addr cls) {
  if ((desc(cls).flags & classflag::kFinalizable) == 0) return 0;
  Addr top = cls;
  while (desc(top).superclass != 0 &&
         (desc(desc(top).superclass).flags & classflag::kFinalizable) != 0) {
    top = desc(top).superclass;
  }
  return desc(top).instanceSize - 4;
}

// The method word of itf's interface block in the object's DispatchTable.
Addr interfaceMethod(Addr object, Addr itf, uint32_t index) {
  if (object == 0 || itf == 0) return 0;
  Addr v = loadWord(object + layout::OBJ_DISPATCH);
  for (Addr b = dispatch::firstInterfaceBlock(v); b != 0; b = loadWord(b + layout::IB_NEXT)) {
    if (loadWord(b + layout::IB_INTERFACE) == itf) return loadWord(b + layout::IB_METHODS + 4 * index);
  }
  return 0;
}

// A cleared block with its DispatchTable.
Addr ObjectSpace::allocate(uint32_t size, Addr dispatchTable) {
  Addr b = heap_.allocateOrRecover(size);
  if (b != 0) storeWord(b + layout::OBJ_DISPATCH, dispatchTable);
  return b;
}

// allocateObject.
Addr ObjectSpace::allocateObject(Addr cls, VmStatus* st) {
  const ClassDescriptor& d = desc(cls);
  if ((d.flags & (classflag::kInterface | classflag::kAbstract)) != 0 || d.dispatchTable == 0) {
    heap_.dropPinRequest();
    st->set(ThrowKind::Error);
    return 0;
  }
  Addr o = allocate(d.instanceSize, d.dispatchTable);
  if (o == 0) {
    heap_.dropPinRequest();
    st->set(ThrowKind::PreallocatedOutOfMemory);
    return 0;
  }
  if ((d.flags & classflag::kThrowable) != 0) {
    LocalRoots roots(heap_);
    Addr slot = roots.add(o);
    hooks_->fillBacktrace(o);
    o = loadWord(slot);
  }
  uint32_t link = finalizationLinkOffset(cls);
  if (link != 0) {
    HeapRootWords& r = heap_.roots();
    storeWord(o + link, r.finalizationList);
    r.finalizationList = o;
  }
  return o;
}

// The array size (length << shift) + 16, refused from 0x7fff0000 >> shift on.
bool ObjectSpace::arraySize(int32_t length, Addr arrayClass, uint32_t* size) const {
  uint32_t shift = dispatch::sizeWord(desc(arrayClass).dispatchTable) & arraysize::kShiftMask;
  if (static_cast<uint32_t>(length) >= (kArrayLimit >> shift)) return false;
  *size = (static_cast<uint32_t>(length) << shift) + layout::ARRAY_HEADER_SIZE;
  return true;
}

// allocateArray.
Addr ObjectSpace::allocateArray(int32_t length, Addr arrayClass, VmStatus* st) {
  uint32_t size = 0;
  if (length < 0) {
    heap_.dropPinRequest();
    st->set(ThrowKind::NegativeArraySize);
    return 0;
  }
  if (!arraySize(length, arrayClass, &size)) {
    heap_.dropPinRequest();
    st->set(ThrowKind::OutOfMemory);
    return 0;
  }
  Addr a = allocate(size, desc(arrayClass).dispatchTable);
  if (a == 0) {
    heap_.dropPinRequest();
    st->set(ThrowKind::PreallocatedOutOfMemory);
    return 0;
  }
  arr(a).length = length;
  return a;
}

// tryAllocateObject.
Addr ObjectSpace::tryAllocateObject(Addr cls) {
  VmStatus st;
  return allocateObject(cls, &st);
}

// tryAllocateArray: also refuses sizes above the free byte count.
Addr ObjectSpace::tryAllocateArray(int32_t length, Addr arrayClass) {
  uint32_t size = 0;
  if (length < 0 || !arraySize(length, arrayClass, &size) || size > heap_.freeBytes()) {
    heap_.dropPinRequest();
    return 0;
  }
  VmStatus st;
  return allocateArray(length, arrayClass, &st);
}

// copyArrayShape: same class and length; nested by the shape of element 0.
Addr ObjectSpace::copyArrayShape(Addr tmpl, VmStatus* st) {
  LocalRoots roots(heap_);
  Addr tslot = roots.add(tmpl);
  Addr a = allocateArray(arr(tmpl).length, classOfObject(tmpl), st);
  if (a == 0) return 0;
  Addr aslot = roots.add(a);
  tmpl = loadWord(tslot);
  if (!isReferenceArray(tmpl) || arr(tmpl).length == 0 || loadWord(elementSlot(tmpl, 0)) == 0) {
    return a;
  }
  int32_t n = arr(tmpl).length;
  for (int32_t i = 0; i < n; ++i) {
    Addr e = copyArrayShape(loadWord(elementSlot(loadWord(tslot), 0)), st);
    if (e == 0) return 0;
    storeWord(elementSlot(loadWord(aslot), i), e);
  }
  return loadWord(aslot);
}

// allocateMultiArray.
Addr ObjectSpace::allocateMultiArray(int32_t count, Addr first, Addr arrayClass, VmStatus* st) {
  LocalRoots roots(heap_);
  Addr fslot = roots.add(first);
  Addr outer = allocateArray(count, arrayClass, st);
  if (outer == 0) return 0;
  Addr oslot = roots.add(outer);
  if (count == 0) return outer;
  storeWord(elementSlot(outer, 0), loadWord(fslot));
  for (int32_t i = 1; i < count; ++i) {
    Addr e = copyArrayShape(loadWord(fslot), st);
    if (e == 0) return 0;
    storeWord(elementSlot(loadWord(oslot), i), e);
  }
  return loadWord(oslot);
}

// resizeArray.
Addr ObjectSpace::resizeArray(Addr array, int32_t newLength, VmStatus* st) {
  if (array == 0 || !isArrayObject(array)) return array;
  if (newLength < 0) {
    st->set(ThrowKind::NegativeArraySize);
    return 0;
  }
  Addr v = loadWord(array);
  uint32_t shift = dispatch::sizeWord(v) & arraysize::kShiftMask;
  uint64_t e = 1u << shift;
  uint64_t oldBlock = (static_cast<uint64_t>(arr(array).length) * e + 47) & ~31ull;
  uint64_t newBlock = (static_cast<uint64_t>(newLength) * e + 47) & ~31ull;
  if (newBlock > oldBlock) return allocateArray(newLength, dispatch::classOf(v), st);
  arr(array).length = newLength;
  if (newBlock < oldBlock) {
    Addr filler = array + static_cast<uint32_t>(newBlock);
    storeWord(filler + layout::OBJ_DISPATCH, v);
    storeWord(filler + layout::OBJ_STATUS, 0);
    storeWord(filler + layout::OBJ_LOCK, 0);
    arr(filler).length = static_cast<int32_t>((oldBlock - newBlock - 16) / e);
  }
  return array;
}

// identityHash: assigned from the generator G = (G << 1) | (bit 13 ^ bit 22); a generator
// value whose low 24 bits are 0 is stepped over, since 0 means "not assigned", and a generator
// that reached 0 (where it would stay) starts again from the seed.
int32_t ObjectSpace::identityHash(Addr object) {
  uint32_t s = loadWord(object + layout::OBJ_STATUS);
  if ((s >> status::kHashShift) == 0) {
    uint32_t h = 0;
    while (h == 0) {
      if (hashGenerator_ == 0) hashGenerator_ = kHashSeed;  // 0 is a fixed point
      uint32_t g = hashGenerator_;
      hashGenerator_ = (g << 1) | (((g >> 13) ^ (g >> 22)) & 1);
      h = hashGenerator_ & 0xffffff;
    }
    s |= h << status::kHashShift;
    storeWord(object + layout::OBJ_STATUS, s);
  }
  return static_cast<int32_t>(s) >> status::kHashShift;
}

// newBuiltinException.
Addr ObjectSpace::newBuiltinException(uint32_t index, VmStatus* st) {
  if (index >= kBuiltinExceptionCount || known_.builtin[index] == 0) {
    st->set(ThrowKind::Fatal, msg::kUnknownException);
    return 0;
  }
  return allocateObject(known_.builtin[index], st);
}

// Sets up the two intern tables.
bool ObjectSpace::initInterning(Addr imageTable, Addr stringArrayClass, VmStatus* st) {
  imageInternTable_ = imageTable;
  stringArrayClass_ = stringArrayClass;
  Addr t = allocateArray(kDynamicInternBuckets, stringArrayClass, st);
  if (t == 0) return false;
  heap_.roots().dynamicInternTable = t;
  return true;
}

// A pinned copy of String s (pinned String over a fresh char[]).
Addr ObjectSpace::pinnedStringCopy(Addr s, VmStatus* st) {
  LocalRoots roots(heap_);
  Addr sslot = roots.add(s);
  Addr chars = allocateArray(ptr<StringObject>(s)->length, known_.charArray, st);
  if (chars == 0) return 0;
  Addr cslot = roots.add(chars);
  heap_.pinNextAllocation();
  Addr copy = allocateObject(known_.string, st);
  if (copy == 0) return 0;
  chars = loadWord(cslot);
  StringChars src = stringChars(loadWord(sslot));
  std::memcpy(ptr<void>(chars + layout::ARRAY_DATA), src.chars, 2u * src.length);
  StringObject& c = *ptr<StringObject>(copy);
  c.value = chars;
  c.offset = layout::ARRAY_DATA;
  c.length = src.length;
  return copy;
}

namespace {
// Looks a String up in one chained bucket table.
Addr findInterned(Addr table, uint32_t buckets, int32_t hash, Addr s) {
  if (table == 0) return 0;
  Addr x = loadWord(elementSlot(table, static_cast<int32_t>(static_cast<uint32_t>(hash) & (buckets - 1))));
  for (; x != 0; x = ptr<StringObject>(x)->next) {
    if (stringEquals(x, s)) return x;
  }
  return 0;
}
}  // namespace

// internString.
Addr ObjectSpace::internString(Addr s, bool add, VmStatus* st) {
  if (ptr<StringObject>(s)->interned != 0) return s;
  int32_t h = stringHash(s);
  Addr found = findInterned(imageInternTable_, kImageInternBuckets, h, s);
  if (found == 0) found = findInterned(heap_.roots().dynamicInternTable, kDynamicInternBuckets, h, s);
  if (found != 0 || !add) return found;
  if (!status::cannotMove(loadWord(s + layout::OBJ_STATUS))) {
    s = pinnedStringCopy(s, st);
    if (s == 0) return 0;
  }
  Addr table = heap_.roots().dynamicInternTable;
  Addr slot = elementSlot(table, static_cast<int32_t>(static_cast<uint32_t>(h) & (kDynamicInternBuckets - 1)));
  StringObject& so = *ptr<StringObject>(s);
  so.next = loadWord(slot);
  storeWord(slot, s);
  so.interned = 1;
  return s;
}

// Reference.link.
void ObjectSpace::linkReference(Addr reference, Addr referent) {
  ReferenceObject& r = *ptr<ReferenceObject>(reference);
  HeapRootWords& roots = heap_.roots();
  r.referent = referent;
  r.next = roots.referenceList;
  roots.referenceList = reference;
}

// The visited table of a deep copy: pairs (original, copy) held as local roots.
struct CopyTable {
  Addr base = 0;
  uint32_t pairs = 0;
  uint32_t depth = 0;  // nesting of copyValue now
};

namespace {
// Deepest nesting of a deep copy. The copy recurses on the native stack of the Java thread
// that asked for it (a few KB of room), so a long chain is refused instead of overrunning it.
constexpr uint32_t kMaxCopyDepth = 32;

// Counts one level of copyValue for the lifetime of the guard.
struct CopyDepth {
  explicit CopyDepth(CopyTable& t) : table(t) { ++table.depth; }
  ~CopyDepth() { --table.depth; }
  CopyDepth(const CopyDepth&) = delete;
  CopyDepth& operator=(const CopyDepth&) = delete;
  CopyTable& table;
};
}  // namespace

// deepCopy with a visited table.
Addr ObjectSpace::deepCopy(Addr value, VmStatus* st) {
  uint32_t before = heap_.localRootCount();
  CopyTable seen;
  seen.base = heap_.localRootsBase() + 4 * before;
  Addr r = copyValue(value, seen, st);
  heap_.popLocalRoots(heap_.localRootCount() - before);
  return r;
}

// Copies one value, sharing what may be shared and reusing copies already made.
Addr ObjectSpace::copyValue(Addr v, CopyTable& seen, VmStatus* st) {
  if (v == 0) return 0;
  uint32_t s = loadWord(v + layout::OBJ_STATUS);
  Addr cls = classOfObject(v);
  if (status::isLibraryImageObject(s) || (known_.task != 0 && cls == known_.task)) return v;
  for (uint32_t i = 0; i < seen.pairs; ++i) {
    if (loadWord(seen.base + 8 * i) == v) return loadWord(seen.base + 8 * i + 4);
  }
  if ((desc(cls).flags & classflag::kFinalizable) != 0) {
    st->set(ThrowKind::Error, "object cannot be copied between tasks");
    return 0;
  }
  if (heap_.localRootRoom() < 8) {
    st->set(ThrowKind::Error, "object graph too large to copy between tasks");
    return 0;
  }
  CopyDepth level(seen);
  if (seen.depth > kMaxCopyDepth) {
    st->set(ThrowKind::Error, "object graph too deep to copy between tasks");
    return 0;
  }
  seen.pairs++;
  Addr oslot = heap_.pushLocalRoot(v);
  Addr cslot = heap_.pushLocalRoot(0);
  Addr copy = 0;
  if (cls == known_.string) {
    StringChars src = stringChars(v);
    Addr chars = allocateArray(src.length, known_.charArray, st);
    if (chars == 0) return 0;
    storeWord(cslot, chars);
    copy = allocateObject(known_.string, st);
    if (copy == 0) return 0;
    chars = loadWord(cslot);
    src = stringChars(loadWord(oslot));
    std::memcpy(ptr<void>(chars + layout::ARRAY_DATA), src.chars, 2u * src.length);
    StringObject& c = *ptr<StringObject>(copy);
    c.value = chars;
    c.offset = layout::ARRAY_DATA;
    c.length = src.length;
    storeWord(cslot, copy);
    return copy;
  }
  if (isArrayObject(v)) {
    copy = allocateArray(arr(v).length, cls, st);
    if (copy == 0) return 0;
    storeWord(cslot, copy);
    v = loadWord(oslot);
    if (!isReferenceArray(v)) {
      std::memcpy(ptr<void>(copy + layout::ARRAY_LENGTH), ptr<void>(v + layout::ARRAY_LENGTH),
                  objectSize(v) - layout::ARRAY_LENGTH);
      return copy;
    }
    int32_t n = arr(v).length;
    for (int32_t i = 0; i < n; ++i) {
      Addr e = copyValue(loadWord(elementSlot(loadWord(oslot), i)), seen, st);
      if (!st->ok()) return 0;
      if (!checkArrayStore(loadWord(cslot), i, e, st)) return 0;
    }
    return loadWord(cslot);
  }
  copy = allocateObject(cls, st);
  if (copy == 0) return 0;
  storeWord(cslot, copy);
  v = loadWord(oslot);
  uint32_t size = desc(cls).instanceSize;
  std::memcpy(ptr<void>(copy + layout::OBJ_FIELDS), ptr<void>(v + layout::OBJ_FIELDS),
              size - layout::OBJ_FIELDS);
  Addr vt = desc(cls).dispatchTable;
  for (uint32_t i = 0;; ++i) {
    int16_t off = dispatch::refField(vt, i);
    if (off <= 0) break;
    Addr e = copyValue(loadWord(loadWord(oslot) + off), seen, st);
    if (!st->ok()) return 0;
    storeWord(loadWord(cslot) + off, e);
  }
  return loadWord(cslot);
}

}  // namespace zelk
