// Native-interface checks over the object model.
#include "kni.h"

#include <cstring>

#include "nativebridge.h"
#include "objectmodel.h"
#include "objects.h"

namespace zelk {

namespace {

// Checks the object, field, array and string accesses that native code makes, and in several
// functions carries out the store or copy once the checks pass. The array functions start with
// verifyObject, which establishes a plausible header, and only then read the length and element
// class; field checks look the offset up in the member entries of the object's class. The
// variables here are set up from outside: without setKniClasses, verifyObject rejects any non-null
// object. A failed check ends in fatalError and does not return, so the code after it may rely on
// the condition.
Addr g_stringClass = 0;
Addr g_classClass = 0;
Addr (*g_classForNumber)(int32_t) = nullptr;

/// True for the type codes of the primitive types.
bool isPrimitiveCode(int32_t code) { return code >= typecode::kBoolean && code <= typecode::kLong; }

/// The entry of the instance field at offset in the object's class or its superclasses.
const MemberEntry* instanceField(Addr object, uint32_t offset) {
  // A subclass's entries hold only what it declares, so an inherited field is found by climbing
  // until the superclass word is 0.
  for (Addr cls = classOfObject(object); cls != 0; cls = ptr<ClassDescriptor>(cls)->superclass) {
    ClassDescriptor* d = ptr<ClassDescriptor>(cls);
    // Method entries come first in the member list; skipping methodCount() of them reaches the
    // fields.
    const MemberEntry* fields = d->members() + d->methodCount();
    for (uint32_t i = 0; i < d->fieldCount(); ++i) {
      // Static entries are skipped because their value is an address, not an offset into the
      // object.
      if ((fields[i].flags & member::kStatic) == 0 && fields[i].value == offset) return &fields[i];
    }
  }
  return nullptr;
}

/// The fatal report of a failed check.
[[noreturn]] void failCheck(const char* message) { fatalError(message); }

/// True when a is a class descriptor (its own class is java.lang.Class).
bool isClassDescriptor(Addr a) {
  if (a == 0 || g_classClass == 0) return false;
  // The first word of an object is its dispatch table, so an instance of java.lang.Class carries
  // the table named in that class's own descriptor.
  return loadWord(a) == ptr<ClassDescriptor>(g_classClass)->dispatchTable;
}

/// True when the object is an array.
bool isArray(Addr o) { return dispatch::isArraySize(dispatch::sizeWord(loadWord(o))); }

/// The element class of an array object.
Addr elementClass(Addr array) { return ptr<ClassDescriptor>(classOfObject(array))->superclass; }

/// True when the array holds references.
bool holdsReferences(Addr array) {
  return (dispatch::sizeWord(loadWord(array)) & arraysize::kReferenceElements) != 0;
}

/// The log2 element size of an array.
uint32_t elementShift(Addr array) {
  return dispatch::sizeWord(loadWord(array)) & arraysize::kShiftMask;
}

/// Checks a non-null array object and an index into it.
void checkIndex(Addr array, int32_t index) {
  // Reads the length word, so verifyObject must have accepted the array first.
  if (index < 0 || index >= ptr<ArrayHeader>(array)->length) failCheck("Array index out of bounds.");
}

}  // namespace

void setKniClasses(Addr stringClass, Addr classClass) {
  g_stringClass = stringClass;
  g_classClass = classClass;
}

// While no resolver is set, reference stores to fields pass without a check of the value's class.
void setKniClassResolver(Addr (*classForNumber)(int32_t)) { g_classForNumber = classForNumber; }

void verifyField(Addr object, uint32_t field, int32_t typeCode, Addr value) {
  if (field == 0) failCheck("Attempt to access field with a NULL KNI jfieldID");
  // A static field is named by its address, which says nothing of its type.
  if (object == 0) return;
  verifyObject(object, 'O');
  const MemberEntry* f = instanceField(object, field);
  if (f == nullptr) failCheck("Attempt to access field with a NULL KNI jfieldID");
  // The upper half of the keys word is the declared type: keys 0x000A0031 give 10.
  int32_t declared = static_cast<int32_t>(f->keys >> 16);
  // If either side is primitive the codes must be equal, so 10 against 4 fails, as does a
  // reference access to a primitive field. Two reference codes are not compared; only the stored
  // value is tested below.
  if (isPrimitiveCode(typeCode) || isPrimitiveCode(declared)) {
    if (declared != typeCode) failCheck("Field referenced as invalid primitive");
    return;
  }
  if (value == 0 || g_classForNumber == nullptr) return;
  Addr type = g_classForNumber(declared);
  if (type != 0 && !isInstanceOf(value, type)) failCheck("Field being set to Object of invalid type!");
}

void verifyFieldSetObj(Addr object, uint32_t field, int32_t typeCode, Addr value) {
  verifyField(object, field, typeCode, value);
  // verifyField accepts a primitive code that matches the field, and returns early for a static
  // one, so primitives are refused here before an object address is written.
  if (isPrimitiveCode(typeCode)) failCheck("Field referenced as invalid primitive");
  storeWord(object == 0 ? field : object + field, value);
}

void verifyObject(Addr object, char kind) {
  bool nullable = kind >= 'a' && kind <= 'z';
  // Folds a nullable kind to its upper-case form, so 's' is tested as 'S' after null has been let
  // through.
  char k = nullable ? static_cast<char>(kind - 'a' + 'A') : kind;
  if (object == 0) {
    if (nullable) return;
    failCheck("Invalid NULL pointer");
  }
  Addr table = loadWord(object);
  // The table address is tested for zero and word alignment before classOf reads through it.
  if (table == 0 || (table & 3) != 0) failCheck("Object Invalid");
  Addr cls = dispatch::classOf(table);
  if (!isClassDescriptor(cls)) failCheck("Object Invalid");
  if (k == 'S' && cls != g_stringClass) failCheck("Object not of type java.lang.String");
  if (k == 'C' && cls != g_classClass) failCheck("Object not of type java.lang.Class");
  if (k == 'A' && !isArray(object)) failCheck("Object not an array");
}

void getStringRange(Addr string, int32_t offset, int32_t length, uint16_t* destination) {
  const auto* s = ptr<StringObject>(string);
  // Comparing with length subtracted avoids overflow in offset + length. For a String of 10,
  // offset 8 and length 3 fail because 8 > 7.
  if (offset < 0 || length < 0 || offset > s->length - length) {
    failCheck("Bad offset/index of string");
  }
  // With no value array, the String's offset word is itself the address of the characters;
  // otherwise it is a byte distance from the array object.
  Addr base = s->value == 0 ? s->offset : s->value + s->offset;
  std::memcpy(destination, ptr<uint16_t>(base) + offset, 2 * static_cast<size_t>(length));
}

void verifyArray(Addr array, int32_t index, int32_t typeCode, Addr value) {
  verifyObject(array, 'A');
  checkIndex(array, index);
  bool primitiveCode = typeCode >= typecode::kBoolean && typeCode <= typecode::kLong;
  if (holdsReferences(array)) {
    if (primitiveCode) failCheck("Attempting to store primitive in an object array");
    if (value != 0 && !isInstanceOf(value, elementClass(array))) {
      failCheck("Array element being set to Object of invalid type!");
    }
    return;
  }
  // Primitive classes are numbered by their type codes, so the element class's number must equal
  // the code of the access.
  if (ptr<ClassDescriptor>(elementClass(array))->classNumber != typeCode) {
    failCheck("Array referenced with wrong component");
  }
}

void verifyArraySetObj(Addr array, int32_t index, Addr object) {
  verifyObject(array, 'A');
  checkIndex(array, index);
  // The element-type test comes first, since elementClass is only a useful target for isInstanceOf
  // when the array holds references.
  if (!holdsReferences(array) || (object != 0 && !isInstanceOf(object, elementClass(array)))) {
    failCheck("Attempt to set array element to wrong type");
  }
  storeWord(array + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(index), object);
}

void verifyArrayCopy(Addr array, int32_t start, int32_t count, void* memory, bool toArray) {
  verifyObject(array, 'A');
  if (holdsReferences(array)) failCheck("raw array access is only for primitive types");
  int32_t length = ptr<ArrayHeader>(array)->length;
  if (start < 0 || count < 0 || start > length - count) failCheck("Invalid array range");
  uint32_t shift = elementShift(array);
  // Start is scaled by the element size: with 2-byte elements the shift is 1, so start 3 lies 6
  // bytes into the data, 22 bytes from the array's address.
  void* data = ptr<void>(array + layout::ARRAY_DATA + (static_cast<uint32_t>(start) << shift));
  size_t bytes = static_cast<size_t>(count) << shift;
  if (toArray) {
    // memmove keeps the copy correct even if the native memory overlaps the array.
    std::memmove(data, memory, bytes);
  } else {
    std::memmove(memory, data, bytes);
  }
}

void verifyObjectArrayContents(Addr array, Addr elementClassWanted) {
  verifyObject(array, 'A');
  int32_t length = ptr<ArrayHeader>(array)->length;
  for (int32_t i = 0; i < length; ++i) {
    Addr e = loadWord(array + layout::ARRAY_DATA + 4 * static_cast<uint32_t>(i));
    if (e != 0 && !isInstanceOf(e, elementClassWanted)) failCheck("Invalid object type in array");
  }
}

}  // namespace zelk
