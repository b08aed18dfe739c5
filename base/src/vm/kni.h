// The checking layer of the native interface: natives that take objects, Strings, classes
// and arrays from Java can have them checked before use; a failed check is a fatal error with
// the message named here, since it means the native (not the Java program) is wrong.
#pragma once

#include <cstdint>

#include "vmword.h"

namespace zelk {

/// The classes the checks recognise: java.lang.String and java.lang.Class.
void setKniClasses(Addr stringClass, Addr classClass);
/// The lookup of a class by its number (for the declared types of reference fields).
void setKniClassResolver(Addr (*classForNumber)(int32_t number));
/// Checks a field access: object (0 for a static field), the field's offset (or its static
/// address), the type code of the access (4..11, or a class number for a reference), and for
/// a reference store the value.
void verifyField(Addr object, uint32_t field, int32_t typeCode, Addr value);
/// As verifyField, then stores the object into the field.
void verifyFieldSetObj(Addr object, uint32_t field, int32_t typeCode, Addr value);
/// Checks an object by kind: 'O' object, 'S' String, 'C' Class, 'A' array; lower case
/// allows null.
void verifyObject(Addr object, char kind);
/// Copies length characters of a String from offset into destination, after checking the range.
void getStringRange(Addr string, int32_t offset, int32_t length, uint16_t* destination);
/// Checks an element access: index, element type code (4..11, or a class number), and for a
/// reference store the value's class.
void verifyArray(Addr array, int32_t index, int32_t typeCode, Addr value);
/// Checks and stores an object into an object array.
void verifyArraySetObj(Addr array, int32_t index, Addr object);
/// Checks a raw copy between a primitive array's elements [start, start + count) and native
/// memory (toArray: the direction), then copies.
void verifyArrayCopy(Addr array, int32_t start, int32_t count, void* memory, bool toArray);
/// Checks that every element of an object array is null or an instance of elementClass.
void verifyObjectArrayContents(Addr array, Addr elementClass);

}  // namespace zelk
