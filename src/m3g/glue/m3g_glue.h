// The glue core between the javax.microedition.m3g natives and the kit: where a peer's engine
// handle lives, array copies in and out of Java arrays, kit error numbers as pending Java
// exceptions, and the generic getters and setters most natives are. Every glue function is
// entered from a stub with no parameters and reads its arguments from the native argument
// block: word 0 is the receiver of an instance native; a static native's arguments start at
// word 0 (the runtime's stubs store no class word).
#pragma once

#include <cstdint>
#include <cstring>

#include "m3g_kit.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "vmword.h"

// Handle slots: which class's vidizeDizovo field holds an object's handle.
enum M3GSlot : int32_t {
  kSlotObject3D = 0,
  kSlotGraphics3D = 1,
  kSlotLoader = 2,
  kSlotRayIntersection = 3,
  kSlotTransform = 4,
};

// An array copy: a native block holding the first count elements of a Java array.
struct M3GArrayCopy {
  void* buffer;   // null for a null array
  int32_t count;  // elements copied
};

extern "C" {
// Words 0-4: the vidizeDizovo offset per slot; 5-8: addresses of Engine's XOT, XOTlength,
// tmpXOT and cleanPeerTable.
extern uint32_t M3GHandleTable[9];

/// The glue of Engine.cacheFID: finds vidizeDizovo of class c and stores it under slot.
void M3GNative_lookupHandleField(zelk::Addr c, int32_t slot);
/// The handle held by the object in *variable (0 for null).
M3GHandle M3GNative_getHandle(const zelk::Addr* variable, int32_t slot);
/// Copies up to max elements (-1: all) of the array in *variable into a new block; 0 after
/// leaving OutOfMemoryError "SWV_GetArrayBytes" pending. A null array gives a null block.
int32_t M3GNative_copyArrayIn(const zelk::Addr* variable, int32_t elementSize, int32_t max,
                              void** buffer, int32_t* count);
/// Copies count elements of buffer back to the start of the array in *variable.
void M3GNative_copyArrayOut(const zelk::Addr* variable, int32_t elementSize, const void* buffer,
                            int32_t count);
/// Frees an array copy (null allowed).
void M3GNative_freeArray(const zelk::Addr* variable, void* buffer);
/// Leaves the exception of API error number error pending (none for 0 or above 16).
int32_t M3GNative_throwApiError(int32_t error);
/// Leaves the exception of the kit's last error pending.
void M3GNative_throwLastError();
/// Drops the dying peer's reference and trims Engine.XOT (every finalize native's body).
void M3GNative_finalizePeer(int32_t slot);
}

namespace m3gglue {

using zelk::Addr;

/// Word i of the current argument block.
inline uint32_t word(int i) { return zelk::ptr<uint32_t>(Zelk_nativeArgs)[i]; }

/// Word i read as a float.
inline float wordFloat(int i) {
  uint32_t bits = word(i);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

/// A float's bit pattern as the Java result word.
inline int32_t floatBits(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

/// Word i read as a Java boolean (its low byte).
inline int32_t wordBool(int i) { return (word(i) & 0xFF) != 0 ? 1 : 0; }

/// The handle of the object in word i through slot.
inline M3GHandle argHandle(int i, int32_t slot) {
  Addr o = word(i);
  return M3GNative_getHandle(&o, slot);
}

/// The kit result; a 0 leaves the kit's last error pending.
inline int32_t checked(int32_t kitResult) {
  if (kitResult == 0) M3GNative_throwLastError();
  return kitResult;
}

/// The references a glue function holds across calls that may allocate, registered on the
/// native-call state so the collector updates them; the top is restored on leaving.
class RefFrame {
 public:
  RefFrame() : mark_(zelk::nativeCallStateMark()) {}
  ~RefFrame() { zelk::restoreNativeCallState(mark_); }
  RefFrame(const RefFrame&) = delete;
  RefFrame& operator=(const RefFrame&) = delete;
  /// Registers variable, then loads it from word i.
  void hold(Addr* variable, int i) {
    *variable = 0;
    zelk::pushReferenceEntry(variable);
    *variable = word(i);
  }
  /// Registers variable, then stores value in it.
  void holdValue(Addr* variable, Addr value) {
    *variable = 0;
    zelk::pushReferenceEntry(variable);
    *variable = value;
  }

 private:
  uint32_t* mark_;
};

/// One Java array argument copied in for a kit call, freed when it goes.
class ArrayArg {
 public:
  ArrayArg() = default;
  ~ArrayArg() { M3GNative_freeArray(&array_, copy_.buffer); }
  ArrayArg(const ArrayArg&) = delete;
  ArrayArg& operator=(const ArrayArg&) = delete;
  /// Registers the array of word i with frame and copies it in; false with OOM pending.
  bool in(RefFrame& frame, int i, int32_t elementSize, int32_t max) {
    frame.hold(&array_, i);
    size_ = elementSize;
    return M3GNative_copyArrayIn(&array_, elementSize, max, &copy_.buffer, &copy_.count) != 0;
  }
  /// Copies the block back into the array (a null array stays null).
  void out() const {
    if (copy_.buffer != nullptr) M3GNative_copyArrayOut(&array_, size_, copy_.buffer, copy_.count);
  }
  int32_t count() const { return copy_.count; }
  template <class T>
  T* data() const {
    return static_cast<T*>(copy_.buffer);
  }

 private:
  Addr array_ = 0;
  int32_t size_ = 1;
  M3GArrayCopy copy_{nullptr, 0};
};

// Kit operation shapes the generic glue takes.
using GetIntOp = int32_t (*)(M3GHandle, int32_t*);
using GetFloatOp = int32_t (*)(M3GHandle, float*);
using GetObjectOp = int32_t (*)(M3GHandle, M3GHandle*);
using SetIntOp = int32_t (*)(M3GHandle, int32_t);
using SetFloatOp = int32_t (*)(M3GHandle, float);
using SetObjectOp = int32_t (*)(M3GHandle, M3GHandle);
using CreateOp = int32_t (*)(M3GHandle*);

/// op(h, &out); out to Java, unchecked.
int32_t getInt(GetIntOp op, int32_t slot = kSlotObject3D);
/// op(h, &out); the float's bits to Java, unchecked.
int32_t getFloat(GetFloatOp op, int32_t slot = kSlotObject3D);
/// op(h, &out); a handle with one reference to Java, unchecked.
int32_t getObject(GetObjectOp op, int32_t slot = kSlotObject3D);
/// op(h, &out); 1 when out is not 0, unchecked.
int32_t getBool(GetIntOp op, int32_t slot = kSlotObject3D);
/// op(h, word 1 as 0 or 1), unchecked.
void setBool(SetIntOp op, int32_t slot = kSlotObject3D);
/// op(h, word 1), unchecked.
void setInt(SetIntOp op, int32_t slot = kSlotObject3D);
/// op(h, word 1), checked.
void setIntChecked(SetIntOp op, int32_t slot = kSlotObject3D);
/// op(h, word 1 as a float), checked.
void setFloatChecked(SetFloatOp op, int32_t slot = kSlotObject3D);
/// op(h, handle of word 1 through argSlot), unchecked.
void setObject(SetObjectOp op, int32_t slot = kSlotObject3D, int32_t argSlot = kSlotObject3D);
/// op(h, handle of word 1 through argSlot), checked.
void setObjectChecked(SetObjectOp op, int32_t slot = kSlotObject3D,
                      int32_t argSlot = kSlotObject3D);
/// op(&out); the new handle to Java, checked.
int32_t create(CreateOp op);
/// The receiver's handle (word 0 through slot).
inline M3GHandle self(int32_t slot = kSlotObject3D) { return argHandle(0, slot); }

}  // namespace m3gglue
