// The class image reader: the image header and its writable copy (ImageParameters), the
// sentinel free block, the class table, the built-in property table, statics addressing,
// member scans over descriptors and the image's stack-map root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout.h"
#include "objectmodel.h"
#include "vmword.h"

namespace zelk {

// The first 124 bytes of the image header, copied into writable memory at start-up.
struct ImageParameters {
  Addr staticsStart;           // 0x00 statics area (cleared at start-up)
  Addr staticsEnd;             // 0x04
  Addr imageBase;              // 0x08
  Addr heapLow;                // 0x0c lowest heap address (0xffffffff until a chunk is added)
  Addr heapHigh;               // 0x10 highest heap address
  Addr codePieces;             // 0x14 [count][start, end, class, method index] of later pieces
  uint32_t unread18[2];        // 0x18, 0x1c
  Addr internTable;            // 0x20 String[2048]
  Addr classTable;             // 0x24 Class[], followed by the static-initialiser list
  uint32_t unread28;           // 0x28
  uint32_t buildKey;           // 0x2c
  uint32_t reserved30[3];      // 0x30..0x38
  uint32_t stackInitial;       // 0x3c initial Java thread stack bytes
  uint32_t stackMax;           // 0x40 largest Java thread stack bytes
  uint32_t unread44;           // 0x44
  Addr refStaticsStart;        // 0x48 reference statics (collector roots)
  Addr refStaticsEnd;          // 0x4c
  uint32_t reserved50[3];      // 0x50..0x58
  uint32_t lockCount;          // 0x5c image objects owning a LockTable slot
  uint32_t stackMargin;        // 0x60 bytes kept below a thread's stack limit for natives
  uint32_t unread64;           // 0x64
  Addr propertyTable;          // 0x68 built-in system property table
  uint32_t threadTableCapacity;// 0x6c
  uint32_t tickMicros;         // 0x70 scheduler tick (also the sentinel's first word)
  Addr stackMapRoot;           // 0x74 [count][chains], or 0xffffffff for none
  uint32_t sentinelNext;       // 0x78 next word of the sentinel free block (0)
};

static_assert(sizeof(ImageParameters) == layout::IMAGE_PARAMETERS_SIZE, "parameter copy");
static_assert(offsetof(ImageParameters, heapLow) == layout::HDR_HEAP_LOW, "heap low");
static_assert(offsetof(ImageParameters, heapHigh) == layout::HDR_HEAP_HIGH, "heap high");
static_assert(offsetof(ImageParameters, codePieces) == layout::HDR_CODE_PIECES, "pieces");
static_assert(offsetof(ImageParameters, internTable) == layout::HDR_INTERN_TABLE, "intern");
static_assert(offsetof(ImageParameters, classTable) == layout::HDR_CLASS_TABLE, "classes");
static_assert(offsetof(ImageParameters, buildKey) == layout::HDR_BUILD_KEY, "build key");
static_assert(offsetof(ImageParameters, stackInitial) == layout::HDR_STACK_INITIAL, "stack");
static_assert(offsetof(ImageParameters, stackMax) == layout::HDR_STACK_MAX, "stack max");
static_assert(offsetof(ImageParameters, refStaticsStart) == layout::HDR_REF_STATICS_START, "rs");
static_assert(offsetof(ImageParameters, refStaticsEnd) == layout::HDR_REF_STATICS_END, "re");
static_assert(offsetof(ImageParameters, lockCount) == layout::HDR_LOCK_COUNT, "locks");
static_assert(offsetof(ImageParameters, stackMargin) == layout::HDR_STACK_MARGIN, "margin");
static_assert(offsetof(ImageParameters, propertyTable) == layout::HDR_PROPERTY_TABLE, "props");
static_assert(offsetof(ImageParameters, threadTableCapacity) ==
                  layout::HDR_THREAD_TABLE_CAPACITY, "threads");
static_assert(offsetof(ImageParameters, tickMicros) == layout::HDR_TICK_MICROS, "tick");
static_assert(offsetof(ImageParameters, stackMapRoot) == layout::HDR_STACK_MAP_ROOT, "maps");

// Value of the sentinel free block's size word: no request can exceed it.
constexpr uint32_t kSentinelSize = 0x7fffffff;
// Number of buckets of the image String intern table.
constexpr uint32_t kImageInternBuckets = 2048;
// Number of buckets of the built-in property table.
constexpr uint32_t kPropertyBuckets = 16;
// Stack-map root value meaning "no stack maps".
constexpr Addr kNoStackMapRoot = 0xffffffffu;
// Offset added to statics offsets in compiled code.
constexpr uint32_t kStaticsBias = 0xfff;

// The reader's view of one class image in memory.
class ClassImage {
 public:
  // Copies the header that starts 16 bytes into the image at imageStart into the parameters,
  // clears the statics area, and remembers the header address.
  void open(Addr imageStart);
  // The writable parameter copy.
  ImageParameters& parameters() { return params_; }
  const ImageParameters& parameters() const { return params_; }
  // The address of the image header (imageHeaderAddress).
  Addr imageHeaderAddress() const { return header_; }
  // The address of the sentinel free block (header offset 0x70).
  Addr sentinel() const { return header_ + layout::HDR_SENTINEL; }
  // The String intern table (romInternTable).
  Addr romInternTable() const { return params_.internTable; }
  // The class table (romClassTable).
  Addr romClassTable() const { return params_.classTable; }
  // The build key (imageBuildKey).
  uint32_t imageBuildKey() const { return params_.buildKey; }
  // The number of image lock-table slots (imageLockCount).
  uint32_t imageLockCount() const { return params_.lockCount; }
  // The descriptor with class number n (n >= 16) from the class table, or 0 when out of range.
  Addr classByNumber(int32_t n) const;
  // The static-initialiser list: the word behind the class table's last element.
  Addr staticInitializerList() const;
  // staticFieldAddress: statics start + v - 0xfff.
  Addr staticFieldAddress(uint32_t v) const { return params_.staticsStart + v - kStaticsBias; }

 private:
  ImageParameters params_{};
  Addr header_ = 0;
};

// Characters of a String object: the UTF-16 units and their count.
struct StringChars {
  const uint16_t* chars;
  int32_t length;
};

// The characters of the String at s (array-backed or in the image pool).
StringChars stringChars(Addr s);
// String.hashCode: h * 31 + c over the characters.
int32_t stringHash(Addr s);
// String.equals over two String objects.
bool stringEquals(Addr a, Addr b);

// getSystemPropertyTable: the value String for key from the built-in property table, or 0.
Addr getSystemPropertyTable(Addr table, Addr key);

// Result of a field lookup by member scan.
struct FieldLookup {
  int64_t where;       // static address, instance offset or constant address; -1 when missing
  const MemberEntry* entry;
};

// Finds a field of the descriptor by name key, type and static flag.
FieldLookup findField(Addr descriptor, uint16_t nameKey, int32_t type, bool isStatic);
// Finds the static field whose address is addr and returns its type, or 0 when none.
int32_t staticFieldType(Addr descriptor, Addr staticsStart, Addr addr);
// True when a field type (a class number) names a reference: 2, 16 and up, or negative
// (classes loaded on the device).
constexpr bool isReferenceType(int32_t t) { return t == typecode::kReference || t >= 16 || t < 0; }
// Collects the instance offsets of every reference field of the class and its superclasses
// (stopping at java.lang.Object) into out (capacity max); returns the count or -1 on overflow.
int32_t referenceFieldOffsets(Addr descriptor, uint16_t* out, int32_t max);

}  // namespace zelk
