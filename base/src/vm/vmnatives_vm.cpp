// The compiler's door into the running VM on the device (com.zelk.vm.VM): the three name
// tables, the class registry with the classes defined in the current run, permanent object
// addresses and interning. The image is sealed on the device: classes defined here get
// negative numbers and names added here get dynamic keys. Direct natives.
#include "vmnatives_vm.h"

#include <cstring>
#include <vector>

#include "allocentries.h"
#include "exceptions.h"
#include "methodinfo.h"
#include "nativeentries.h"
#include "vmstart.h"
#include "zelk_icache.h"

namespace zelk {

namespace {

/// Throws NullPointerException for a null reference argument.
void requireNonNull(Addr o) {
  if (o == 0) throwKindFromNative(RtException::NullPointer, nullptr);
}

/// The name table of a table number (0 methods, 1 fields, 2 signatures); throws otherwise.
NameTable& nameTable(int32_t table) {
  switch (table) {
    case 0: return vmCore().methodNames;
    case 1: return vmCore().fieldNames;
    case 2: return vmCore().signatures;
    default: throwKindFromNative(RtException::IllegalArgument, "no such name table");
  }
}

/// The byte[] range [off, off + len) of b, checked.
uint8_t* byteRange(Addr b, int32_t off, int32_t len) {
  requireNonNull(b);
  int32_t n = ptr<ArrayHeader>(b)->length;
  if (off < 0 || len < 0 || off > n - len) throwKindFromNative(RtException::ArrayIndexOutOfBounds, nullptr);
  return ptr<uint8_t>(b + layout::ARRAY_DATA + static_cast<uint32_t>(off));
}

/// The interned copy of s (added when new); throws when out of memory.
Addr interned(Addr s) {
  VmStatus st;
  Addr r = vmCore().objects.internString(s, true, &st);
  if (r == 0) throwStatus(st);
  return r;
}

}  // namespace

}  // namespace zelk

extern "C" zelk::Addr Java_com_zelk_vm_VM_loadClass(zelk::Addr name, int32_t createPlaceholder);

namespace zelk {
namespace {

/// For an array descriptor "[...[Lname;", makes sure the class name exists (a placeholder).
void placeholderForElement(StringChars sc) {
  int32_t i = 0;
  while (i < sc.length && sc.chars[i] == '[') ++i;
  if (i >= sc.length || sc.chars[i] != 'L' || sc.chars[sc.length - 1] != ';' || sc.length - i < 3) return;
  std::vector<uint16_t> element(sc.chars + i + 1, sc.chars + sc.length - 1);
  Addr name = Zelk_NewStringFromUnicode(element.data(), static_cast<int32_t>(element.size()));
  Java_com_zelk_vm_VM_loadClass(name, 1);
}

}  // namespace
}  // namespace zelk

using namespace zelk;

extern "C" {

int32_t Java_com_zelk_vm_VM_internName(int32_t table, Addr b, int32_t off, int32_t len, int32_t add) {
  uint8_t* bytes = byteRange(b, off, len);
  return nameTable(table).intern(bytes, static_cast<uint32_t>(len), add != 0);
}

int32_t Java_com_zelk_vm_VM_nameBytes(int32_t table, int32_t key, Addr dst) {
  NameTable& t = nameTable(table);
  if (key <= 0 || key > 0xffff) return -1;
  uint8_t buffer[1024];
  int32_t n = t.getBytes(static_cast<uint16_t>(key), buffer, sizeof buffer);
  if (n < 0) return -1;
  // No array: the caller only asks for the length (to size its buffer).
  if (dst == 0) return n;
  if (n <= ptr<ArrayHeader>(dst)->length) std::memcpy(ptr<void>(dst + layout::ARRAY_DATA), buffer, static_cast<uint32_t>(n));
  return n;
}

void Java_com_zelk_vm_VM_clearDynamicNames() {
  vmCore().methodNames.clearDynamic();
  vmCore().fieldNames.clearDynamic();
  vmCore().signatures.clearDynamic();
}

void Java_com_zelk_vm_VM_registerLoadedClass(Addr cls, Addr name) {
  requireNonNull(cls);
  requireNonNull(name);

  ClassLookup r = classRegistry().registerLoadedClass(cls, interned(name));
  if (r.failure == ClassFailure::NumbersExhausted) throwKindFromNative(RtException::Error, "class numbers exhausted");
  if (r.failure == ClassFailure::OutOfMemory) throwKindFromNative(RtException::OutOfMemory, nullptr);
  // Its methods appear in stack traces once compiled.
  registerDeviceClass(cls);
}

Addr Java_com_zelk_vm_VM_loadClass(Addr name, int32_t createPlaceholder) {
  requireNonNull(name);
  Addr key = interned(name);
  Addr found = classRegistry().findClassByName(key, true);
  if (found != 0) return found;
  StringChars sc = stringChars(key);
  if (sc.length > 0 && sc.chars[0] == '[') {
    // An array of a class of the run that is not defined yet (a field or local of type
    // Piece[] in the class that precedes Piece): its element gets its placeholder first.
    if (createPlaceholder != 0) placeholderForElement(sc);
    return classRegistry().createArrayClass(key, true).cls;
  }
  if (createPlaceholder == 0 || sc.length == 0) return 0;
  Addr classClass = classRegistry().findImageClass("java.lang.Class");
  VmStatus st;
  // The registry holds classes by address and the collector marks them from there, so a
  // class of the run must never move.
  vmCore().heap.pinNextAllocation();
  Addr cls = vmCore().objects.allocateObject(classClass, &st);
  if (cls == 0) throwStatus(st);
  Java_com_zelk_vm_VM_registerLoadedClass(cls, key);
  return cls;
}

Addr Java_com_zelk_vm_VM_classForNumber(int32_t number) { return classRegistry().classForNumber(number); }

int32_t Java_com_zelk_vm_VM_loadedClassCount() {
  return static_cast<int32_t>(classRegistry().deviceClasses().size());
}

Addr Java_com_zelk_vm_VM_loadedClassAt(int32_t k) {
  const auto& loaded = classRegistry().deviceClasses();
  return k >= 0 && static_cast<uint32_t>(k) < loaded.size() ? loaded[static_cast<uint32_t>(k)] : 0;
}

void Java_com_zelk_vm_VM_clearLoadedClasses() {
  classRegistry().clearDeviceClasses();
  clearDeviceClasses();
  // The pieces of the run's methods go with them.
  clearCodeRanges();
}

int32_t Java_com_zelk_vm_VM_registerCodeRange(int32_t start, int32_t end) {
  return registerCodeRange(static_cast<Addr>(start), static_cast<Addr>(end));
}

int32_t Java_com_zelk_vm_VM_addressOf(Addr o) {
  // Pinned once: the compiler asks for the same class's address many times, and every pin
  // would raise the count towards its limit.
  if (o != 0 && vmCore().heap.inHeap(o) && status::pinCount(loadWord(o + layout::OBJ_STATUS)) == 0) {
    VmStatus st;
    if (!vmCore().heap.pinObject(o, &st)) throwStatus(st);
  }
  return static_cast<int32_t>(o);
}

Addr Java_com_zelk_vm_VM_objectAt(int32_t address) { return static_cast<Addr>(address); }

Addr Java_com_zelk_vm_VM_internString(Addr s) {
  requireNonNull(s);
  return interned(s);
}

Addr Java_com_zelk_vm_VM_findInternedString(Addr s) {
  requireNonNull(s);
  VmStatus st;
  return vmCore().objects.internString(s, false, &st);
}

int32_t Java_com_zelk_vm_VM_hasMemberTables() { return 1; }

int32_t Java_com_zelk_loader_DeviceCodeHeap_nextCodeImageNumber() {
  return static_cast<int32_t>(vmCore().stackMaps.nextCodeImageNumber());
}

void Java_com_zelk_loader_DeviceCodeHeap_registerTable(int32_t address, int32_t bytes) {
  // bytes > 0: a table of a code image file, checked within them before anything of it is
  // used; 0: a table this run's compiler wrote. Tables are released by address range.
  if (address == 0 || (address & 3) != 0 || bytes < 0) {
    throwKindFromNative(RtException::IllegalArgument, nullptr);
  }
  const char* why = registerStackMapTable(vmCore().stackMaps, static_cast<Addr>(address),
                                          static_cast<uint32_t>(bytes));
  if (why != nullptr) throwKindFromNative(RtException::IllegalArgument, why);
}

void Java_com_zelk_loader_DeviceCodeHeap_unregisterTable(int32_t address) {
  vmCore().stackMaps.unregisterRange(static_cast<Addr>(address), static_cast<Addr>(address) + 1);
}

Addr Java_com_zelk_vm_VM_memberWords(Addr cls) {
  requireNonNull(cls);
  // Only classes of the class image carry a member table behind the descriptor; classes
  // defined on the device keep linked records in those words.
  int32_t number = classNumberOf(cls);
  if (number < 16 || classRegistry().classForNumber(number) != cls) return 0;
  auto* d = ptr<ClassDescriptor>(cls);
  if ((d->flags & (classflag::kPrimitive | classflag::kArray)) != 0) return 0;
  uint32_t count = d->methodCount() + d->fieldCount();
  Addr intArray = intArrayClass();
  VmStatus st;
  Addr a = vmCore().objects.allocateArray(static_cast<int32_t>(4 * count), intArray, &st);
  if (a == 0) throwStatus(st);
  d = ptr<ClassDescriptor>(cls);
  if (count != 0) std::memcpy(ptr<void>(a + layout::ARRAY_DATA), d->members(), 16u * count);
  return a;
}

}  // extern "C"

// The code heap's flush after the compiler writes code. Bound here rather than straight to
// the bridge's entry so that this archive, which executables link whole, pulls the flush in
// ahead of the image's trap stand-in for it.
extern "C" void Java_com_zelk_loader_DeviceCodeHeap_flushInstructionCache0(int32_t address, int32_t length) {
  Zelk_flushInstructionCache(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), length);
}
