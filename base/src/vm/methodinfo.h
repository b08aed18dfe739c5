// Method metadata for stack traces and reflection: MethodInfo records filled on demand from a
// class's member entries (one record that each lookup fills again, valid until the next), the lookup of the method whose code contains an address (image
// classes through the class table, classes loaded on the device through their registration,
// methods in several code ranges through the code-range table), and "Class.method" texts.
#pragma once

#include <cstdint>

#include "nametable.h"
#include "objectmodel.h"

namespace zelk {

// A method's metadata from its MemberEntry, as a lookup answers it.
struct MethodInfo {
  ObjectHeader header;
  Addr declaringClass;
  uint32_t flags;
  uint16_t nameKey;
  uint16_t signatureKey;
  Addr code;
  uint16_t slot;
  uint16_t codeSize;
};

// Member flag of a method whose code lies in several ranges of the code-range table.
constexpr uint32_t kRangedCode = 0x00080000;

/// The image's class table (a Class[]), the method-name table used for texts and the image's
/// list of its methods' later code pieces ([count][start, end, class, method index], or 0).
void setMethodSources(Addr classTable, const NameTable* methodNames, Addr codePieces = 0);
/// Registers / forgets a class loaded on the device.
void registerDeviceClass(Addr cls);
void clearDeviceClasses();
/// Adds a (start, end) pair to the code-range table; its index, or -1 once 65536 pairs are held
/// (methods keep the index in 16 bits).
int32_t registerCodeRange(Addr start, Addr end);
/// Empties the code-range table.
void clearCodeRanges();
/// Forgets the sources of the Java side that ends: the image's tables, the classes loaded on
/// the device and the code ranges of their methods (the next side's heap reuses their memory).
void clearMethodSources();

/// The method of cls with the name and signature keys, or null (image classes scan their
/// member entries; so do classes loaded on the device).
MethodInfo* findMethod(Addr cls, uint16_t nameKey, uint16_t signatureKey);
/// The method occupying virtual slot of cls or its nearest superclass, or null.
MethodInfo* findMethodBySlot(Addr cls, uint32_t slot);
/// The method whose code contains address, or null.
MethodInfo* methodForPc(Addr address);
/// True when the declaring class was loaded on the device or the method is a listed API member.
bool isVisible(const MethodInfo* m);
/// Writes "Class.method" for the method containing address into out (NUL-terminated,
/// truncated to capacity); false (and nothing written) when no method contains it.
bool textForPc(Addr address, char* out, uint32_t capacity);

}  // namespace zelk
