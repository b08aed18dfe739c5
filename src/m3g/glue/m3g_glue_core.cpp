// The glue core: the handle table, array copies, kit errors as Java exceptions, the generic
// getters and setters, the Engine natives and the shared finalizer of every peer class.
#include "m3g_glue.h"

#include "rtcheck.h"
#include "vmstart.h"

using zelk::Addr;

uint32_t M3GHandleTable[9];

namespace {

// Java exception class per API error number 1 to 16.
const char* const kErrorClasses[17] = {
    nullptr,
    "java.lang.RuntimeException",          // 1
    "java.lang.OutOfMemoryError",          // 2
    "java.lang.ArithmeticException",       // 3
    "java.lang.RuntimeException",          // 4
    "java.lang.ArithmeticException",       // 5
    "java.lang.ArithmeticException",       // 6
    "java.lang.ArithmeticException",       // 7
    "java.lang.IndexOutOfBoundsException", // 8
    "java.io.IOException",                 // 9
    "java.io.IOException",                 // 10
    "java.io.IOException",                 // 11
    "java.io.IOException",                 // 12
    "java.io.IOException",                 // 13
    "java.lang.IllegalStateException",     // 14
    "java.lang.IllegalArgumentException",  // 15
    "java.lang.NullPointerException",      // 16
};

/// Leaves className pending with message text; stops the program if that is impossible.
void setPending(const char* className, const char* message, const char* fatal) {
  m3gglue::RefFrame frame;
  Addr name, text;
  frame.holdValue(&name, 0);
  frame.holdValue(&text, 0);
  name = Zelk_LookupInternedName(className, 0, -1, 0);
  text = name == 0 ? 0 : Zelk_NewStringUTFOrNull(message);
  if (name == 0 || Zelk_SetPendingException(name, text) != 0) zelk::fatalError(fatal);
}

/// The array's element data.
uint8_t* elements(Addr array) { return zelk::ptr<uint8_t>(array + zelk::layout::ARRAY_DATA); }

/// The array's length.
int32_t lengthOf(Addr array) { return zelk::ptr<zelk::ArrayHeader>(array)->length; }

/// A field of cls by name and signature: its offset (instance) or address (static), or 0.
/// The names are new Strings: a field's name need not be among the interned ones.
uint32_t fieldOf(Addr cls, const char* name, const char* signature, int32_t flags) {
  m3gglue::RefFrame frame;
  Addr c, n, s;
  frame.holdValue(&c, cls);
  frame.holdValue(&n, 0);
  frame.holdValue(&s, 0);
  n = Zelk_NewStringUTFOrNull(name);
  s = n == 0 ? 0 : Zelk_NewStringUTFOrNull(signature);
  if (n == 0 || s == 0 || c == 0) return 0;
  return static_cast<uint32_t>(Zelk_GetFieldOffset(c, n, s, flags));
}

/// A static field of Engine by name and signature: its address, or 0.
uint32_t engineStatic(Addr engine, const char* name, const char* signature) {
  return fieldOf(engine, name, signature, zelk::member::kStatic);
}

/// Finds the four Engine statics the finalizer updates, once.
bool findEngineStatics() {
  if (M3GHandleTable[5] != 0) return true;
  m3gglue::RefFrame frame;
  Addr engine;
  frame.holdValue(&engine, 0);
  Addr name = Zelk_LookupInternedName("javax.microedition.m3g.Engine", 0, -1, 0);
  engine = name == 0 ? 0 : Zelk_FindClass(name, 1);
  if (engine == 0) return false;
  uint32_t xot = engineStatic(engine, "XOT", "[Ljavax/microedition/m3g/Object3D;");
  uint32_t length = engineStatic(engine, "XOTlength", "I");
  uint32_t tmp = engineStatic(engine, "tmpXOT", "[Ljavax/microedition/m3g/Object3D;");
  uint32_t clean = engineStatic(engine, "cleanPeerTable", "Z");
  if (xot == 0 || length == 0 || tmp == 0 || clean == 0) return false;
  M3GHandleTable[6] = length;
  M3GHandleTable[7] = tmp;
  M3GHandleTable[8] = clean;
  M3GHandleTable[5] = xot;
  return true;
}

/// Removes from XOT every entry whose engine object only its own peer still references; the
/// last used entry moves into a freed place, which is examined again.
void trimXot() {
  Addr xot = zelk::loadWord(M3GHandleTable[5]);
  if (xot == 0) return;
  int32_t start = static_cast<int32_t>(zelk::loadWord(M3GHandleTable[6]));
  int32_t n = start;
  if (n > lengthOf(xot)) n = lengthOf(xot);
  Addr* slots = zelk::ptr<Addr>(xot + zelk::layout::ARRAY_DATA);
  int32_t i = 0;
  while (i < n) {
    Addr e = slots[i];
    M3GHandle h = e == 0 ? 0 : zelk::loadWord(e + M3GHandleTable[kSlotObject3D]);
    int32_t refs = 0;
    if (h != 0 && M3G_Object3D_getRefCount(h, &refs) != 0 && refs == 1) {
      n--;
      if (i < n) slots[i] = slots[n];
      slots[n] = 0;
    } else {
      i++;
    }
  }
  if (n < start) zelk::storeWord(M3GHandleTable[6], static_cast<uint32_t>(n));
}

}  // namespace

extern "C" {

void M3GNative_lookupHandleField(Addr c, int32_t slot) {
  if (slot < 0 || slot > kSlotTransform || c == 0) return;
  m3gglue::RefFrame frame;
  Addr cls;
  frame.holdValue(&cls, c);
  M3GHandleTable[slot] = fieldOf(cls, "vidizeDizovo", "I", 0);
}

M3GHandle M3GNative_getHandle(const Addr* variable, int32_t slot) {
  Addr o = *variable;
  if (o == 0) return 0;
  ZELK_CHECK(M3GHandleTable[slot] != 0, "the class's handle field is looked up first");
  return zelk::loadWord(o + M3GHandleTable[slot]);
}

int32_t M3GNative_copyArrayIn(const Addr* variable, int32_t elementSize, int32_t max,
                              void** buffer, int32_t* count) {
  Addr array = *variable;
  if (array == 0) {
    *buffer = nullptr;
    return 1;
  }
  uint32_t n = static_cast<uint32_t>(lengthOf(array));
  if (max != -1 && n > static_cast<uint32_t>(max)) n = static_cast<uint32_t>(max);
  *count = static_cast<int32_t>(n);
  size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(elementSize);
  void* block = M3GPort_malloc(bytes == 0 ? 1 : bytes);
  *buffer = block;
  if (block == nullptr) {
    setPending("java.lang.OutOfMemoryError", "SWV_GetArrayBytes",
               "Failed to throw out of memory error");
    return 0;
  }
  Zelk_CopyMemory(elements(array), block, static_cast<int32_t>(bytes));
  return 1;
}

void M3GNative_copyArrayOut(const Addr* variable, int32_t elementSize, const void* buffer,
                            int32_t count) {
  Addr array = *variable;
  if (array == 0 || buffer == nullptr) return;
  ZELK_CHECK(count <= lengthOf(array), "an array copy goes back into its own array");
  Zelk_CopyMemory(buffer, elements(array), count * elementSize);
}

void M3GNative_freeArray(const Addr* variable, void* buffer) {
  (void)variable;
  M3GPort_free(buffer);
}

int32_t M3GNative_throwApiError(int32_t error) {
  if (error >= 1 && error <= 16) setPending(kErrorClasses[error], "", "Failed to throw exception");
  return error;
}

void M3GNative_throwLastError() {
  int32_t error = 0;
  M3G_Engine_getLastError(&error);
  M3GNative_throwApiError(error);
}

void M3GNative_finalizePeer(int32_t slot) {
  m3gglue::RefFrame frame;
  Addr object;
  frame.hold(&object, 0);
  if (object != 0) {
    M3GHandle h = zelk::loadWord(object + M3GHandleTable[slot]);
    if (h != 0) {
      M3G_Object3D_release(h);
      zelk::storeWord(object + M3GHandleTable[slot], 0);
    }
  }
  if (!findEngineStatics()) return;
  zelk::storeByte(M3GHandleTable[8], 1);
  if (zelk::loadWord(M3GHandleTable[7]) == 0) trimXot();
}

// ---- Engine's natives (static: their arguments start at word 0) ----

/// The VM loop starts the engine before Java runs; a Java side started without that loop (a
/// test harness) starts it here, since the classes' initialisers already ask it for values.
void M3GNative_Engine_touchEngine() { M3G_Engine_init(); }

void M3GNative_Engine_cacheFID() {
  M3GNative_lookupHandleField(m3gglue::word(0), static_cast<int32_t>(m3gglue::word(1)));
}

void M3GNative_Engine_releaseHandle() { M3G_Object3D_release(m3gglue::word(0)); }

int32_t M3GNative_Engine_getPeerClass() {
  int32_t out = M3G_CLASS_UNKNOWN;
  M3G_Object3D_getClassId(m3gglue::word(0), &out);
  return out;
}

/// Element index of the engine's version record.
static int32_t versionField(int index) {
  int32_t record[5] = {0, 0, 0, 0, 0};
  M3G_Engine_getVersion(record);
  return record[index];
}

int32_t M3GNative_Engine_getVersionField0() { return versionField(0); }
int32_t M3GNative_Engine_getVersionField1() { return versionField(1); }
int32_t M3GNative_Engine_getVersionField2() { return versionField(2); }
int32_t M3GNative_Engine_getVersionField3() { return versionField(3); }
int32_t M3GNative_Engine_getVersionField4() { return versionField(4); }

}  // extern "C"

namespace m3gglue {

int32_t getInt(GetIntOp op, int32_t slot) {
  int32_t out = 0;
  op(self(slot), &out);
  return out;
}

int32_t getFloat(GetFloatOp op, int32_t slot) {
  float out = 0;
  op(self(slot), &out);
  return floatBits(out);
}

int32_t getObject(GetObjectOp op, int32_t slot) {
  M3GHandle out = 0;
  op(self(slot), &out);
  return static_cast<int32_t>(out);
}

int32_t getBool(GetIntOp op, int32_t slot) {
  int32_t out = 0;
  op(self(slot), &out);
  return out != 0 ? 1 : 0;
}

void setBool(SetIntOp op, int32_t slot) { op(self(slot), wordBool(1)); }

void setInt(SetIntOp op, int32_t slot) { op(self(slot), static_cast<int32_t>(word(1))); }

void setIntChecked(SetIntOp op, int32_t slot) {
  checked(op(self(slot), static_cast<int32_t>(word(1))));
}

void setFloatChecked(SetFloatOp op, int32_t slot) { checked(op(self(slot), wordFloat(1))); }

void setObject(SetObjectOp op, int32_t slot, int32_t argSlot) {
  op(self(slot), argHandle(1, argSlot));
}

void setObjectChecked(SetObjectOp op, int32_t slot, int32_t argSlot) {
  checked(op(self(slot), argHandle(1, argSlot)));
}

int32_t create(CreateOp op) {
  M3GHandle out = 0;
  checked(op(&out));
  return static_cast<int32_t>(out);
}

}  // namespace m3gglue
