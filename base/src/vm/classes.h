// The registry of classes: the image's class table (numbers 16 and up) and the table of
// classes defined on the device (numbers from -1 downwards, -32 never used), lookup by name
// for the runtime and for applications, array classes made from their descriptor names, the
// class-enable bitmap of the current task and visibility to applications. Records of array
// classes made here live in a never-moving arena of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "classimage.h"
#include "objects.h"
#include "vmword.h"

namespace zelk {

// Why a lookup gave no class, or what it asks the caller to throw.
enum class ClassFailure : uint8_t {
  None,
  NotFound,          // no class of that name (0 result)
  NoClassDef,        // a new NoClassDefFoundError (definition failed, not quiet)
  StoredThrowable,   // the class's stored definition failure (ClassLookup::throwable)
  ClassFormat,       // an array descriptor with an unknown element letter
  NumbersExhausted,  // the next device class number would be -32768: java.lang.Error
  OutOfMemory,
};

// The result of a lookup: the class, or the failure.
struct ClassLookup {
  Addr cls = 0;
  ClassFailure failure = ClassFailure::None;
  Addr throwable = 0;  // for StoredThrowable
};

// Flags of array classes made on the device: array, defined on the device, prepared,
// abstract, final; the element class's public bit is added.
constexpr uint32_t kDeviceArrayClassFlags = 0x02c80410;
// Size word of a class whose definition is in progress.
constexpr int32_t kDefiningSize = -3;
// Descriptor word holding the Throwable of a failed definition.
constexpr uint32_t kDefinitionFailureWord = 0x40;
// Initial capacity of the table of device classes.
constexpr uint32_t kDeviceClassTableStart = 32;

// The class number in a descriptor's class-number word (its low half, signed).
inline int32_t classNumberOf(Addr cls) {
  return static_cast<int16_t>(ptr<ClassDescriptor>(cls)->classNumber & 0xffff);
}
// The class-enable index of an image class (the high half of the class-number word).
inline uint32_t classEnableIndexOf(Addr cls) {
  return static_cast<uint32_t>(ptr<ClassDescriptor>(cls)->classNumber) >> 16;
}

class ClassRegistry {
 public:
  // Attaches the registry to an image's class table and the object space (for interning and
  // names); forgets classes defined on the device.
  void attach(Addr classTable, ObjectSpace* objects);
  // Forgets the classes defined on the device and the enable bitmap (restart of the Java side).
  void clearDeviceClasses();

  // classForNumber: the image class table for 16 and up, the device table for negative
  // numbers; 0 out of range.
  Addr classForNumber(int32_t n) const;
  // registerLoadedClass: name, next negative number, table entry, size word -3.
  ClassLookup registerLoadedClass(Addr cls, Addr internedName);
  // The number the next registration gets.
  int32_t nextDeviceNumber() const { return nextNumber_; }

  // findClassByName: by interned-name identity in the image table (not primitive, enabled,
  // visible unless includeHidden), then in the device table.
  Addr findClassByName(Addr name, bool includeHidden);
  // findClass: including hidden classes; failed definitions give null when quiet, else a
  // NoClassDefFoundError; classes not yet prepared give null. A failed class that stands for
  // a name the runtime does not have (its suite's references to it) is no class: null.
  ClassLookup findClass(Addr name, bool quiet);
  // findVisibleClass: without hidden classes; a failed definition throws its Throwable, but
  // one that stands for a name the runtime does not have gives null.
  ClassLookup findVisibleClass(Addr name);
  // loadClass: findClass (internal) or findVisibleClass, then array classes by descriptor.
  // NotFound leaves the throw of ClassNotFound to the caller when not internal.
  ClassLookup loadClass(Addr name, bool internal);
  // createArrayClass: the array class of a descriptor name ("[I", "[Ljava.lang.String;");
  // anyState also takes element classes that are registered but not prepared (the compiler's
  // classes of the run).
  ClassLookup createArrayClass(Addr name, bool anyState = false);
  // An image class by its dotted name in 8-bit text (the runtime's own lookups); 0 if none.
  Addr findImageClass(const char* dottedName) const;
  // The primitive image class of a newarray code, or 0.
  Addr primitiveClass(int32_t code) const;

  // The class-enable bitmap of the current task: an int[] covering bits from baseBit.
  void setClassEnableBitmap(Addr intArray, int32_t baseBit);
  // isClassEnabled: the bitmap's bit for index (no bitmap: false).
  bool isClassEnabled(uint32_t index) const;
  // isVisibleToApplications: listed API, defined on the device, or an array of such.
  static bool isVisibleToApplications(Addr cls);
  // isPrepared: flag 0x00080000.
  static bool isPrepared(Addr cls);

  // The image class table and the device classes.
  Addr classTable() const { return classTable_; }
  const std::vector<Addr>& deviceClasses() const { return device_; }
  // True when cls is one of the classes of the current run (defined or made on the device).
  bool isDeviceClass(Addr cls) const;

 private:
  // Image classes in table order.
  int32_t imageClassCount() const;
  Addr imageClass(int32_t i) const;
  // Memory for a never-moving record of n bytes; 0 when out of memory.
  Addr recordMemory(uint32_t n);

  Addr classTable_ = 0;
  ObjectSpace* objects_ = nullptr;
  std::vector<Addr> device_;
  int32_t nextNumber_ = -1;
  Addr enableBitmap_ = 0;
  int32_t enableBase_ = 0;
  Addr arena_ = 0;
  uint32_t arenaUsed_ = 0;
  uint32_t arenaSize_ = 0;
  uint32_t nextHash_ = 0x800000;
};

}  // namespace zelk
