// The class registry: numbering and tables of device classes, lookups by name and array
// classes made from descriptor names.
#include "classes.h"

#include <algorithm>
#include <cstring>

#include "lowmemory.h"

namespace zelk {

namespace {

constexpr uint32_t kArenaChunk = 64 * 1024;
constexpr int32_t kNeverUsedNumber = -32;
constexpr int32_t kExhaustedNumber = -32768;

ClassDescriptor& desc(Addr c) { return *ptr<ClassDescriptor>(c); }
int32_t lengthOf(Addr a) { return ptr<ArrayHeader>(a)->length; }

// The size word as a signed value (negative while defining or after a failure).
int32_t sizeWordOf(Addr cls) { return static_cast<int32_t>(desc(cls).instanceSize); }

// True when the class's definition failed (a negative size word other than "defining").
bool definitionFailed(Addr cls) {
  int32_t s = sizeWordOf(cls);
  return s < 0 && s != kDefiningSize;
}

// True for the failed class that stands for a name the suite refers to and the runtime does not
// have: to a lookup by name it is no class at all.
bool standsForAbsentClass(Addr cls) {
  return definitionFailed(cls) && (desc(cls).flags & layout::CLASS_FLAG_ABSENT) != 0;
}

// The element shift and reference flag of an array descriptor's element letter; false for
// a letter that names no type.
bool elementOfLetter(uint16_t c, int32_t* code, uint32_t* shift) {
  switch (c) {
    case 'B': *code = typecode::kByte; *shift = 0; return true;
    case 'Z': *code = typecode::kBoolean; *shift = 0; return true;
    case 'C': *code = typecode::kChar; *shift = 1; return true;
    case 'S': *code = typecode::kShort; *shift = 1; return true;
    case 'I': *code = typecode::kInt; *shift = 2; return true;
    case 'F': *code = typecode::kFloat; *shift = 2; return true;
    case 'J': *code = typecode::kLong; *shift = 3; return true;
    case 'D': *code = typecode::kDouble; *shift = 3; return true;
    case 'L':
    case '[': *code = typecode::kReference; *shift = 2; return true;
    default: return false;
  }
}

// A new heap String of count characters of s from index from; 0 when out of memory.
Addr stringSlice(ObjectSpace& objects, Addr s, int32_t from, int32_t count) {
  Heap& heap = objects.heap();
  VmStatus st;
  Addr sslot = heap.pushLocalRoot(s);
  Addr chars = objects.allocateArray(count, objects.known().charArray, &st);
  Addr cslot = heap.pushLocalRoot(chars);
  Addr r = chars != 0 ? objects.allocateObject(objects.known().string, &st) : 0;
  chars = loadWord(cslot);
  s = loadWord(sslot);
  heap.popLocalRoots(2);
  if (r == 0) return 0;
  StringChars src = stringChars(s);
  std::memcpy(ptr<void>(chars + layout::ARRAY_DATA), src.chars + from, 2u * static_cast<uint32_t>(count));
  StringObject& so = *ptr<StringObject>(r);
  so.value = chars;
  so.offset = layout::ARRAY_DATA;
  so.length = count;
  return r;
}

// Keeps a reference of C++ code rooted while it allocates.
class RootedWord {
 public:
  RootedWord(Heap& heap, Addr v) : heap_(heap), slot_(heap.pushLocalRoot(v)) {}
  ~RootedWord() { heap_.popLocalRoots(1); }
  // The current value (after a collection may have moved it).
  Addr get() const { return loadWord(slot_); }

 private:
  Heap& heap_;
  Addr slot_;
};

}  // namespace

void ClassRegistry::attach(Addr classTable, ObjectSpace* objects) {
  classTable_ = classTable;
  objects_ = objects;
  clearDeviceClasses();
}

void ClassRegistry::clearDeviceClasses() {
  device_.clear();
  device_.reserve(kDeviceClassTableStart);
  nextNumber_ = -1;
  enableBitmap_ = 0;
  enableBase_ = 0;
  // Records of the previous run stay mapped: nothing of the new run refers to them, and the
  // arena is reused from its start.
  arenaUsed_ = 0;
}

int32_t ClassRegistry::imageClassCount() const { return classTable_ ? lengthOf(classTable_) : 0; }

Addr ClassRegistry::imageClass(int32_t i) const {
  return loadWord(classTable_ + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i));
}

Addr ClassRegistry::classForNumber(int32_t n) const {
  if (n >= typecode::kFirstImageClass) {
    int32_t i = n - typecode::kFirstImageClass;
    return i < imageClassCount() ? imageClass(i) : 0;
  }
  if (n < 0) {
    uint32_t i = static_cast<uint32_t>(~n);
    return i < device_.size() ? device_[i] : 0;
  }
  return 0;
}

ClassLookup ClassRegistry::registerLoadedClass(Addr cls, Addr internedName) {
  ClassLookup r;
  int32_t n = nextNumber_;
  if (n <= kExhaustedNumber) {
    r.failure = ClassFailure::NumbersExhausted;
    return r;
  }
  nextNumber_ = n - 1 == kNeverUsedNumber ? n - 2 : n - 1;
  uint32_t index = static_cast<uint32_t>(~n);
  if (index >= device_.size()) {
    uint32_t capacity = device_.capacity() < kDeviceClassTableStart ? kDeviceClassTableStart
                                                                    : static_cast<uint32_t>(device_.capacity());
    while (capacity <= index) capacity *= 2;
    device_.reserve(capacity);
    device_.resize(index + 1, 0);
  }
  device_[index] = cls;
  ClassDescriptor& d = desc(cls);
  d.name = internedName;
  d.classNumber = static_cast<int32_t>(static_cast<uint32_t>(n) & 0xffff) | (d.classNumber & ~0xffff);
  d.instanceSize = static_cast<uint32_t>(kDefiningSize);
  r.cls = cls;
  return r;
}

bool ClassRegistry::isDeviceClass(Addr cls) const {
  return cls != 0 && std::find(device_.begin(), device_.end(), cls) != device_.end();
}

bool ClassRegistry::isVisibleToApplications(Addr cls) {
  while ((desc(cls).flags & classflag::kArray) != 0 && desc(cls).superclass != 0) {
    cls = desc(cls).superclass;
  }
  const ClassDescriptor& d = desc(cls);
  // An array of a primitive type is usable by every application.
  if ((d.flags & classflag::kPrimitive) != 0) return true;
  return (d.flags & (classflag::kLoadedOnDevice | classflag::kListedApi)) != 0 || classNumberOf(cls) < 0;
}

bool ClassRegistry::isPrepared(Addr cls) { return (desc(cls).flags & classflag::kPrepared) != 0; }

void ClassRegistry::setClassEnableBitmap(Addr intArray, int32_t baseBit) {
  enableBitmap_ = intArray;
  enableBase_ = baseBit;
}

bool ClassRegistry::isClassEnabled(uint32_t index) const {
  if (enableBitmap_ == 0) return false;
  int64_t bit = static_cast<int64_t>(index) - enableBase_;
  if (bit < 0 || bit >= 32 * static_cast<int64_t>(lengthOf(enableBitmap_))) return false;
  uint32_t word = loadWord(enableBitmap_ + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(bit / 32));
  return (word >> (bit % 32)) & 1;
}

Addr ClassRegistry::findClassByName(Addr name, bool includeHidden) {
  if (name == 0 || objects_ == nullptr) return 0;
  VmStatus st;
  Addr interned = objects_->internString(name, false, &st);
  if (interned == 0) return 0;  // a name never interned names no class
  for (int32_t i = 0; i < imageClassCount(); ++i) {
    Addr c = imageClass(i);
    const ClassDescriptor& d = desc(c);
    if (d.name != interned || (d.flags & classflag::kPrimitive) != 0) continue;
    uint32_t enable = classEnableIndexOf(c);
    if (enable != 0 && !isClassEnabled(enable)) continue;
    if (!includeHidden && !isVisibleToApplications(c)) continue;
    return c;
  }
  for (Addr c : device_) {
    if (c != 0 && desc(c).name == interned) return c;
  }
  return 0;
}

ClassLookup ClassRegistry::findClass(Addr name, bool quiet) {
  ClassLookup r;
  Addr c = findClassByName(name, true);
  if (c == 0) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  if (definitionFailed(c)) {
    r.failure = quiet || standsForAbsentClass(c) ? ClassFailure::NotFound : ClassFailure::NoClassDef;
    return r;
  }
  if (!isPrepared(c)) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  r.cls = c;
  return r;
}

ClassLookup ClassRegistry::findVisibleClass(Addr name) {
  ClassLookup r;
  Addr c = findClassByName(name, false);
  if (c == 0) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  if (standsForAbsentClass(c)) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  if (definitionFailed(c)) {
    r.failure = ClassFailure::StoredThrowable;
    r.throwable = loadWord(c + kDefinitionFailureWord);
    return r;
  }
  if (!isVisibleToApplications(c)) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  r.cls = c;
  return r;
}

ClassLookup ClassRegistry::loadClass(Addr name, bool internal) {
  ClassLookup r = internal ? findClass(name, false) : findVisibleClass(name);
  if (r.failure != ClassFailure::NotFound) return r;
  StringChars chars = stringChars(name);
  if (chars.length >= 2 && chars.chars[0] == '[') return createArrayClass(name);
  return r;
}

Addr ClassRegistry::findImageClass(const char* dottedName) const {
  int32_t n = static_cast<int32_t>(std::strlen(dottedName));
  for (int32_t i = 0; i < imageClassCount(); ++i) {
    Addr c = imageClass(i);
    Addr name = desc(c).name;
    if (name == 0 || (desc(c).flags & classflag::kPrimitive) != 0) continue;
    StringChars s = stringChars(name);
    if (s.length != n) continue;
    int32_t k = 0;
    while (k < n && s.chars[k] == static_cast<uint8_t>(dottedName[k])) ++k;
    if (k == n) return c;
  }
  return 0;
}

Addr ClassRegistry::primitiveClass(int32_t code) const {
  for (int32_t i = 0; i < imageClassCount(); ++i) {
    Addr c = imageClass(i);
    // Primitive descriptors may lie outside the table; their element arrays lead to them.
    if ((desc(c).flags & classflag::kPrimitive) != 0 && desc(c).classNumber == code) return c;
    if ((desc(c).flags & classflag::kArray) != 0) {
      Addr e = desc(c).superclass;
      if (e != 0 && (desc(e).flags & classflag::kPrimitive) != 0 && classNumberOf(e) == code) return e;
    }
  }
  return 0;
}

Addr ClassRegistry::recordMemory(uint32_t n) {
  n = roundUp(n, 8);
  if (arena_ == 0 || arenaUsed_ + n > arenaSize_) {
    uint32_t size = n > kArenaChunk ? roundUp(n, kArenaChunk) : kArenaChunk;
    Addr a = lowMemoryMap(size);
    if (a == 0) return 0;
    arena_ = a;
    arenaSize_ = size;
    arenaUsed_ = 0;
  }
  Addr r = arena_ + arenaUsed_;
  arenaUsed_ += n;
  std::memset(ptr<void>(r), 0, n);
  return r;
}

ClassLookup ClassRegistry::createArrayClass(Addr nameArg, bool anyState) {
  ClassLookup r;
  if (objects_ == nullptr) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  RootedWord name(objects_->heap(), nameArg);
  StringChars chars = stringChars(name.get());
  int32_t code = 0;
  uint32_t shift = 0;
  if (chars.length < 2 || chars.chars[0] != '[' || !elementOfLetter(chars.chars[1], &code, &shift)) {
    r.failure = ClassFailure::ClassFormat;
    return r;
  }
  // The element class: a primitive class, or the class named by the rest of the name.
  Addr element = 0;
  if (code != typecode::kReference) {
    if (chars.length != 2) {
      r.failure = ClassFailure::ClassFormat;
      return r;
    }
    element = primitiveClass(code);
  } else {
    bool isObject = chars.chars[1] == 'L';
    if (isObject && (chars.length < 4 || chars.chars[chars.length - 1] != ';')) {
      r.failure = ClassFailure::ClassFormat;
      return r;
    }
    int32_t from = isObject ? 2 : 1;
    int32_t count = chars.length - from - (isObject ? 1 : 0);
    Addr rest = stringSlice(*objects_, name.get(), from, count);
    if (rest == 0) {
      r.failure = ClassFailure::OutOfMemory;
      return r;
    }
    // The compiler also needs arrays of the classes it is defining (in any state).
    Addr any = anyState ? findClassByName(rest, true) : 0;
    ClassLookup e;
    if (any != 0) {
      e.cls = any;
    } else if (anyState && stringChars(rest).chars[0] == '[') {
      e = createArrayClass(rest, true);
    } else {
      e = loadClass(rest, true);
    }
    if (e.cls == 0) return e;
    element = e.cls;
  }
  if (element == 0) {
    r.failure = ClassFailure::NotFound;
    return r;
  }
  VmStatus st;
  Addr interned = objects_->internString(name.get(), true, &st);
  if (interned == 0) {
    r.failure = ClassFailure::OutOfMemory;
    return r;
  }
  // Descriptor and DispatchTable in one never-moving record: the table's lower part (an
  // empty reference list, the display with the class itself at depth 1, the size word), the
  // class word, no interface blocks and the three slots of java.lang.Object.
  constexpr uint32_t kBelow = 24;  // V-22 .. V-1
  uint32_t above = layout::DT_SLOTS + 4 * 3;
  Addr rec = recordMemory(sizeof(ClassDescriptor) + kBelow + above);
  if (rec == 0) {
    r.failure = ClassFailure::OutOfMemory;
    return r;
  }
  Addr cls = rec;
  Addr v = rec + sizeof(ClassDescriptor) + kBelow;
  Addr objectClass = objects_->known().object;
  Addr objectTable = objectClass ? desc(objectClass).dispatchTable : 0;
  storeWord(v + layout::DT_SIZE_WORD, arraysize::kArrayBit | shift |
                                         (code == typecode::kReference ? arraysize::kReferenceElements : 0));
  storeWord(v + layout::DT_ANCESTOR1, cls);
  storeWord(v + layout::DT_CLASS, cls);
  for (uint32_t i = 0; i < 3; ++i) {
    storeWord(v + layout::DT_SLOTS + 4 * i, objectTable ? dispatch::slot(objectTable, i) : 0);
  }
  ClassDescriptor& d = desc(cls);
  d.header.dispatch = loadWord(element);  // every descriptor's word 0: the table of Class
  d.header.status = (nextHash_++ << status::kHashShift) | status::kImageObject;
  d.header.lock = 0;
  d.flags = kDeviceArrayClassFlags | (desc(element).flags & classflag::kPublic);
  d.superclass = element;
  d.slotsAndDepth = (3u << 16) | 1u;
  d.dispatchTable = v;
  ClassLookup reg = registerLoadedClass(cls, interned);
  if (reg.cls == 0) return reg;
  d.instanceSize = sizeWordOf(element) == kDefiningSize ? static_cast<uint32_t>(kDefiningSize)
                                                        : layout::ARRAY_HEADER_SIZE;
  r.cls = cls;
  return r;
}

}  // namespace zelk
