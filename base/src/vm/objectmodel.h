// The object model: ObjectHeader, arrays, class descriptors, DispatchTable, MemberEntry,
// String and Reference objects, status-word tests, class flags and the built-in exception
// numbers. The structures are the exact 32-bit layouts that compiled code, the class image
// and the collector share; they are pinned to layout.h below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout.h"
#include "vmword.h"

namespace zelk {

// Three words in front of every object's fields.
struct ObjectHeader {
  Addr dispatch;    // the class's DispatchTable (a free block holds its own address + 16)
  uint32_t status;  // mark, immovable, device-image, pin count, identity hash
  uint32_t lock;    // 0, owning ThreadRecord, Monitor, or (slot << 1) | 1 of the LockTable
};

// Status word bits.
namespace status {
constexpr uint32_t kMark = 0x1;           // reached by the collector
constexpr uint32_t kImmovable = 0x2;      // never moved
constexpr uint32_t kDeviceImage = 0x4;    // object of a code image loaded on the device
constexpr uint32_t kPinShift = 4;         // pin count in bits 4-7
constexpr uint32_t kPinMask = 0xf0;
constexpr uint32_t kPinOne = 0x10;
constexpr uint32_t kPinMax = 15;
constexpr uint32_t kHashShift = 8;        // identity hash in bits 8-31
constexpr uint32_t kImageObject = 0x3;    // mark and immovable together: an image object

// Image object of any image.
constexpr bool isImageObject(uint32_t s) { return (s & 3) == 3; }
// Object of the library image itself.
constexpr bool isLibraryImageObject(uint32_t s) { return (s & 7) == 3; }
// Cannot be moved: immovable or pinned.
constexpr bool cannotMove(uint32_t s) { return (s & 0xf2) != 0; }
// The pin count.
constexpr uint32_t pinCount(uint32_t s) { return (s & kPinMask) >> kPinShift; }
}  // namespace status

// Array: the header, the length, then the elements packed by the element shift.
struct ArrayHeader {
  ObjectHeader header;
  int32_t length;
};

// One member of a class's member table (methods first, then fields).
struct MemberEntry {
  uint32_t flags;  // access flags plus the member flags below
  uint32_t keys;   // (signature key or field type << 16) | name key
  uint32_t value;  // code address, static address, instance offset or constant value
  uint32_t extra;  // (code size << 16) | slot, or the high word of a long/double constant
};

// Member flags beyond the Java access flags.
namespace member {
constexpr uint32_t kStatic = 0x0008;
constexpr uint32_t kNative = 0x0100;
constexpr uint32_t kAbstract = 0x0400;
constexpr uint32_t kListedApi = 0x80000000u;
constexpr uint32_t kConstructor = 0x04000000;
constexpr uint32_t kConstantInEntry = 0x01000000;
constexpr uint32_t kHasExceptionTable = 0x00010000;
constexpr uint32_t kBoundNative = 0x20000000;
constexpr uint32_t kStubNative = 0x00800000;
constexpr uint32_t kNoSlot = 0xffff;
}  // namespace member

// A class descriptor: a java.lang.Class object followed by its member table.
struct ClassDescriptor {
  ObjectHeader header;
  uint32_t flags;
  Addr name;               // String, or 0
  Addr superclass;         // element class for an array class
  Addr interfaces;         // Class[] or 0
  uint32_t instanceSize;   // header included; 16 for arrays; element size for primitives
  uint32_t slotsAndDepth;  // (virtual slots << 16) | depth (signed 16-bit)
  Addr dispatchTable;      // 0 for interfaces, primitives and never-instantiated classes
  Addr constructor;        // no-argument constructor code, or 0
  Addr staticInitializer;  // static initialiser code, or 0
  int32_t classNumber;     // newarray code for primitives, 16 + index, negative on the device
  Addr initStateByte;      // per-task initialisation state byte, or 0
  uint32_t memberCounts;   // (fields << 16) | methods

  // Depth: the number of superclasses.
  int32_t depth() const { return static_cast<int16_t>(slotsAndDepth & 0xffff); }
  // Number of virtual slots.
  uint32_t slotCount() const { return slotsAndDepth >> 16; }
  // Number of methods in the member table.
  uint32_t methodCount() const { return memberCounts & 0xffff; }
  // Number of fields in the member table.
  uint32_t fieldCount() const { return memberCounts >> 16; }
  // The member table (methods first, then fields).
  MemberEntry* members() {
    return reinterpret_cast<MemberEntry*>(reinterpret_cast<char*>(this) + layout::CLASS_MEMBERS);
  }
};

// Class flags (descriptor word at 0x0c).
namespace classflag {
constexpr uint32_t kPublic = 0x0001;
constexpr uint32_t kFinal = 0x0010;
constexpr uint32_t kSuper = 0x0020;
constexpr uint32_t kInterface = 0x0200;
constexpr uint32_t kAbstract = 0x0400;
constexpr uint32_t kArrayAccess = 0x0008;
constexpr uint32_t kPublicConstructor = 0x4000;
constexpr uint32_t kPrivateConstructor = 0x8000;
constexpr uint32_t kDefinitionStates =
    0x00010000 | 0x00040000 | 0x00080000 | 0x00100000 | 0x00200000 | 0x20000000 | 0x40000000;
constexpr uint32_t kPrepared = 0x00080000;
// Class initialisation of a class without a per-task state byte: begun (it stays so when the
// static initialiser failed, which makes every later attempt fail), then done.
constexpr uint32_t kInitBegun = 0x00100000;
constexpr uint32_t kInitialised = 0x00200000;
constexpr uint32_t kLoadedOnDevice = 0x00800000;
constexpr uint32_t kPrimitive = 0x01000000;
constexpr uint32_t kArray = 0x02000000;
constexpr uint32_t kThrowable = 0x08000000;
constexpr uint32_t kFinalizable = 0x10000000;
constexpr uint32_t kListedApi = 0x80000000u;
}  // namespace classflag

// The DispatchTable size word of an array class.
namespace arraysize {
constexpr uint32_t kArrayBit = 0x80000000u;
constexpr uint32_t kReferenceElements = 0x100;
constexpr uint32_t kShiftMask = 0x3;
}  // namespace arraysize

// java.lang.String: value, offset, length, intern chain and two flag bytes.
struct StringObject {
  ObjectHeader header;
  Addr value;       // char[] or 0 when the characters lie in the image's character pool
  uint32_t offset;  // characters at value + offset (absolute when value is 0)
  int32_t length;
  Addr next;        // next String in the intern bucket
  uint8_t interned;
  uint8_t inImage;
  uint8_t pad[2];
};

// java.lang.ref.Reference: the referent is not traced; next links the global list.
struct ReferenceObject {
  ObjectHeader header;
  Addr referent;
  Addr next;
};

// Built-in exception numbers of compiled code (throwBuiltin, newBuiltinException).
enum class BuiltinException : uint32_t {
  NullPointer = 0,
  Arithmetic = 1,
  ArrayIndexOutOfBounds = 2,
  Error = 3,
  Unknown4 = 4,  // fatal "unknown exception type"
  IncompatibleClassChange = 5,
  ClassCast = 6,
  NoClassDefFound = 7,
};
constexpr uint32_t kBuiltinExceptionCount = 8;

// Type codes of newarray; code & 3 is the log2 of the element size; 2 is references.
namespace typecode {
constexpr int32_t kReference = 2;
constexpr int32_t kBoolean = 4;
constexpr int32_t kChar = 5;
constexpr int32_t kFloat = 6;
constexpr int32_t kDouble = 7;
constexpr int32_t kByte = 8;
constexpr int32_t kShort = 9;
constexpr int32_t kInt = 10;
constexpr int32_t kLong = 11;
constexpr int32_t kFirstImageClass = 16;
}  // namespace typecode

// Views of a DispatchTable at address v.
namespace dispatch {
// The class descriptor of the table.
inline Addr classOf(Addr v) { return loadWord(v + layout::DT_CLASS); }
// The instance size word (class size, or the array form with bit 31 set).
inline uint32_t sizeWord(Addr v) { return loadWord(v + layout::DT_SIZE_WORD); }
// The ancestor at depth d (1 to 4), or 0.
inline Addr ancestor(Addr v, int32_t d) { return loadWord(v + layout::DT_SIZE_WORD - 4 * d); }
// The first interface block, or 0.
inline Addr firstInterfaceBlock(Addr v) { return loadWord(v + layout::DT_INTERFACES); }
// The code address of virtual slot i.
inline Addr slot(Addr v, uint32_t i) { return loadWord(v + layout::DT_SLOTS + 4 * i); }
// Reference-field list entry i (0 first); a value <= 0 ends the list as -2 * count.
inline int16_t refField(Addr v, uint32_t i) { return loadHalf(v + layout::DT_REF_FIELDS - 2 * i); }
// True when the size word describes an array.
inline bool isArraySize(uint32_t w) { return (w & arraysize::kArrayBit) != 0; }
}  // namespace dispatch

// The size in bytes of the object at o whose size word is w (instance size, or
// (length << shift) + 16).
inline uint32_t objectSizeFor(Addr o, uint32_t w) {
  if (!dispatch::isArraySize(w)) return w;
  uint32_t n = static_cast<uint32_t>(ptr<ArrayHeader>(o)->length);
  return (n << (w & arraysize::kShiftMask)) + layout::ARRAY_HEADER_SIZE;
}

// The size in bytes of the object at o.
inline uint32_t objectSize(Addr o) { return objectSizeFor(o, dispatch::sizeWord(loadWord(o))); }

// The block a size occupies: rounded up to the 32-byte granule.
constexpr uint32_t blockSizeFor(uint32_t size) { return roundUp(size, layout::GRANULE); }

static_assert(offsetof(ObjectHeader, dispatch) == layout::OBJ_DISPATCH, "header word 0");
static_assert(offsetof(ObjectHeader, status) == layout::OBJ_STATUS, "status word");
static_assert(offsetof(ObjectHeader, lock) == layout::OBJ_LOCK, "lock word");
static_assert(sizeof(ObjectHeader) == layout::OBJ_HEADER_SIZE, "header size");
static_assert(offsetof(ArrayHeader, length) == layout::ARRAY_LENGTH, "array length");
static_assert(sizeof(ArrayHeader) == layout::ARRAY_HEADER_SIZE, "array header");
static_assert(offsetof(MemberEntry, flags) == layout::MEMBER_FLAGS, "member flags");
static_assert(offsetof(MemberEntry, keys) == layout::MEMBER_KEYS, "member keys");
static_assert(offsetof(MemberEntry, value) == layout::MEMBER_VALUE, "member value");
static_assert(offsetof(MemberEntry, extra) == layout::MEMBER_EXTRA, "member extra");
static_assert(sizeof(MemberEntry) == layout::MEMBER_SIZE, "member size");
static_assert(offsetof(ClassDescriptor, flags) == layout::CLASS_FLAGS, "class flags");
static_assert(offsetof(ClassDescriptor, name) == layout::CLASS_NAME, "class name");
static_assert(offsetof(ClassDescriptor, superclass) == layout::CLASS_SUPER, "superclass");
static_assert(offsetof(ClassDescriptor, interfaces) == layout::CLASS_INTERFACES, "interfaces");
static_assert(offsetof(ClassDescriptor, instanceSize) == layout::CLASS_INSTANCE_SIZE, "size");
static_assert(offsetof(ClassDescriptor, slotsAndDepth) == layout::CLASS_SLOTS_DEPTH, "depth");
static_assert(offsetof(ClassDescriptor, dispatchTable) == layout::CLASS_DISPATCH, "dispatch");
static_assert(offsetof(ClassDescriptor, constructor) == layout::CLASS_CONSTRUCTOR, "ctor");
static_assert(offsetof(ClassDescriptor, staticInitializer) == layout::CLASS_CLINIT, "clinit");
static_assert(offsetof(ClassDescriptor, classNumber) == layout::CLASS_NUMBER, "number");
static_assert(offsetof(ClassDescriptor, initStateByte) == layout::CLASS_INIT_STATE, "init");
static_assert(offsetof(ClassDescriptor, memberCounts) == layout::CLASS_MEMBER_COUNTS, "counts");
static_assert(sizeof(ClassDescriptor) == layout::CLASS_MEMBERS, "member table start");
static_assert(offsetof(StringObject, value) == layout::STRING_VALUE, "string value");
static_assert(offsetof(StringObject, offset) == layout::STRING_OFFSET, "string offset");
static_assert(offsetof(StringObject, length) == layout::STRING_LENGTH, "string length");
static_assert(offsetof(StringObject, next) == layout::STRING_NEXT, "string next");
static_assert(offsetof(StringObject, interned) == layout::STRING_INTERNED, "interned");
static_assert(offsetof(StringObject, inImage) == layout::STRING_IN_IMAGE, "in image");
static_assert(sizeof(StringObject) == layout::STRING_SIZE, "string size");
static_assert(offsetof(ReferenceObject, referent) == layout::REF_REFERENT, "referent");
static_assert(offsetof(ReferenceObject, next) == layout::REF_NEXT, "reference next");
static_assert(sizeof(ReferenceObject) == layout::REF_SIZE, "reference size");

}  // namespace zelk
