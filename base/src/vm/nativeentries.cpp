// The Zelk_* entries of the native bridge over the runtime services and the unwinder.
#include "nativeentries.h"

#include <cstdio>
#include <cstring>

#include "allocentries.h"
#include "classimage.h"
#include "exceptions.h"
#include "kni.h"
#include "monitors.h"
#include "nativebridge.h"
#include "nativestrings.h"
#include "objectmodel.h"
#include "threads.h"

namespace zelk {

namespace {

constexpr int32_t kNameBufferSize = 256;

/// The exception kind of an ExceptionCode; Count for codes outside the table.
RtException kindOfCode(int32_t code) {
  // Count doubles as the "no such code" answer; Zelk_ThrowByCode maps it to Error before throwing,
  // so it must not be handed on as a real kind.
  switch (code) {
    case kCodeNullPointer: return RtException::NullPointer;
    case kCodeArrayIndexOutOfBounds: return RtException::ArrayIndexOutOfBounds;
    case kCodeStringIndexOutOfBounds: return RtException::StringIndexOutOfBounds;
    case kCodeIllegalArgument: return RtException::IllegalArgument;
    case kCodeOutOfMemory: return RtException::OutOfMemory;
    case kCodeIo: return RtException::IoException;
    case kCodeIndexOutOfBounds: return RtException::IndexOutOfBounds;
    default: return RtException::Count;
  }
}

/// A class name given in modified UTF-8 with '/' read as '.', into an 8-bit buffer.
void dottedName(const char* name, char* out) {
  int32_t n = 0;
  // The bound leaves room for the final NUL, so at most 255 bytes are kept and a longer name is
  // cut there. "java/lang/Error" becomes "java.lang.Error". Replacing byte by byte is sound
  // because every byte of a multi-byte UTF-8 sequence has its top bit set and cannot equal '/'.
  for (; name[n] != 0 && n < kNameBufferSize - 1; ++n) out[n] = name[n] == '/' ? '.' : name[n];
  out[n] = 0;
}

/// A String with the characters of a NUL-terminated modified UTF-8 text, or 0.
Addr stringFromTerminated(const char* text, bool slashToDot) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int32_t n = terminatedLength(text);
  // Sized by decoded characters, not bytes: the two bytes C3 A9 count as one character. The decode
  // below then fills exactly the String allocated here.
  Addr s = rtServices().newString(countModifiedUtf8(bytes, n));
  if (s == 0) return 0;
  decodeModifiedUtf8(bytes, n, const_cast<uint16_t*>(javaStringChars(s)), slashToDot);
  return s;
}

/// Throws a new instance of the named class with the message; a missing class becomes a
/// java.lang.Error naming it, since the native relies on not coming back.
[[noreturn]] void throwNamed(const char* className, Addr message) {
  char name[kNameBufferSize];
  dottedName(className, name);
  Addr cls = rtServices().findClass(name);
  if (cls == 0) throwKindFromNative(RtException::Error, name);
  if (!(ptr<ClassDescriptor>(cls)->flags & classflag::kThrowable)) {
    throwKindFromNative(RtException::Error, name);  // not a Throwable: nothing to throw
  }
  Addr e = rtServices().allocateInstance(cls);
  // No memory is left for a new instance, so the preallocated exception is thrown instead and the
  // caller's message is dropped.
  if (e == 0) throwFromNative(preallocatedException(RtException::OutOfMemory));
  rtServices().setThrowableMessage(e, message);
  throwFromNative(e);
}

/// Throws OutOfMemoryError when a throwing allocation entry failed.
Addr orOutOfMemory(Addr made) {
  if (made == 0) throwFromNative(preallocatedException(RtException::OutOfMemory));
  return made;
}

/// Checks a character range of a String; throws StringIndexOutOfBoundsException.
void checkRange(Addr string, int32_t start, int32_t count) {
  if (string == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  int32_t length = javaStringLength(string);
  // Written as a subtraction because start + count could overflow; with count already known to be
  // non-negative, length - count cannot. For length 5, start 2 and count 3 pass (2 > 2 is false)
  // while start 3 and count 3 throw. An empty range at start == length is accepted.
  if (start < 0 || count < 0 || start > length - count) {
    throwKindFromNative(RtException::StringIndexOutOfBounds, nullptr);
  }
}

}  // namespace

const uint16_t* javaStringChars(Addr string) { return stringChars(string).chars; }

// Reads the object directly without a null test, so the String must be non-zero; checkRange tests
// for 0 before it calls this.
int32_t javaStringLength(Addr string) { return ptr<StringObject>(string)->length; }

}  // namespace zelk

using namespace zelk;

extern "C" {

void Zelk_ThrowByCode(int32_t code) {
  RtException kind = kindOfCode(code);
  if (kind == RtException::Count) kind = RtException::Error;  // no caller passes one
  throwKindFromNative(kind, nullptr);
}

void Zelk_ThrowByName(const char* className) { throwNamed(className, 0); }

void Zelk_ThrowByNameWithMessage(const char* className, const char* message) {
  // The message String is made before the class is looked up, so running out of memory here wins
  // over a missing class. A null message stays 0 and creates no String.
  Addr text = message ? orOutOfMemory(stringFromTerminated(message, false)) : 0;
  throwNamed(className, text);
}

void Zelk_ThrowByNameWithString(const char* className, Addr message) {
  throwNamed(className, message);
}

void Zelk_Throw(Addr throwable) {
  if (throwable == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  throwFromNative(throwable);
}

// Unlike the Throw entries this one returns to the native: 0 means an exception is now pending, -1
// means nothing was stored. The class name is looked up as given, without turning '/' into '.'.
int32_t Zelk_SetPendingException(Addr classNameString, Addr messageString) {
  char name[kNameBufferSize];
  int32_t length = javaStringLength(classNameString);
  int32_t written = encodeLatin1(javaStringChars(classNameString), length, name, kNameBufferSize);
  if (written < 0) return -1;
  Addr cls = rtServices().findClass(name);
  if (cls == 0 || !(ptr<ClassDescriptor>(cls)->flags & classflag::kThrowable)) return -1;
  Addr e = rtServices().allocateInstance(cls);
  // A failed allocation still leaves an exception pending, the preallocated OutOfMemoryError
  // without the message, and the result is still 0.
  if (e == 0) e = preallocatedException(RtException::OutOfMemory);
  else rtServices().setThrowableMessage(e, messageString);
  // The pending word lies one word below the argument block of the running stub native. It depends
  // on Zelk_nativeArgs belonging to that native, which is why callJava and callJavaCatching put
  // the value back after nested Java code.
  storeWord(Zelk_nativeArgs - 4, e);
  return 0;
}

void Zelk_FatalError(Addr message) {
  char text[1024];
  if (message == 0) {
    fatalError("KNI_FatalError called");
  }
  encodeLatin1(javaStringChars(message), javaStringLength(message), text, sizeof text);
  fatalError(text);
}

void Zelk_VerifyObject(Addr object, int32_t kind) { verifyObject(object, static_cast<char>(kind)); }

void Zelk_VerifyField(Addr object, uint32_t field, int32_t typeCode, Addr value) {
  verifyField(object, field, typeCode, value);
}

void Zelk_VerifyFieldSetObj(Addr object, uint32_t field, int32_t typeCode, Addr value) {
  verifyFieldSetObj(object, field, typeCode, value);
}

void Zelk_GetStringRange(Addr string, int32_t offset, int32_t length, uint16_t* destination) {
  verifyObject(string, 'S');
  getStringRange(string, offset, length, destination);
}

void Zelk_VerifyArray(Addr array, int32_t index, int32_t typeCode, Addr value) {
  verifyArray(array, index, typeCode, value);
}

void Zelk_VerifyArraySetObj(Addr array, int32_t index, Addr object) { verifyArraySetObj(array, index, object); }

void Zelk_VerifyArrayCopy(Addr array, int32_t start, int32_t count, void* memory, int32_t toArray) {
  verifyArrayCopy(array, start, count, memory, toArray != 0);
}

// Returns 0 both for a negative length and for a failed allocation; callers that need to tell them
// apart use Zelk_NewStringOfLength.
Addr Zelk_NewStringOfLengthOrNull(int32_t n) { return n < 0 ? 0 : rtServices().newString(n); }

Addr Zelk_NewStringOfLength(int32_t n) {
  if (n < 0) throwKindFromNative(RtException::NegativeArraySize, nullptr);
  return orOutOfMemory(rtServices().newString(n));
}

Addr Zelk_NewStringFromUnicodeUnchecked(const uint16_t* chars, int32_t count) {
  Addr s = rtServices().newString(count);
  // Characters are 16 bits wide, hence 2 * count bytes. Neither chars nor count is checked here;
  // the two entries below do that before calling.
  if (s != 0) std::memcpy(const_cast<uint16_t*>(javaStringChars(s)), chars, 2 * count);
  return s;
}

Addr Zelk_NewStringFromUnicodeOrNull(const uint16_t* chars, int32_t count) {
  if (chars == nullptr || count < 0) return 0;
  return Zelk_NewStringFromUnicodeUnchecked(chars, count);
}

Addr Zelk_NewStringFromUnicode(const uint16_t* chars, int32_t count) {
  if (chars == nullptr) throwKindFromNative(RtException::NullPointer, nullptr);
  if (count < 0) throwKindFromNative(RtException::NegativeArraySize, nullptr);
  return orOutOfMemory(Zelk_NewStringFromUnicodeUnchecked(chars, count));
}

Addr Zelk_NewStringUTFOrNull(const char* text) {
  return text ? stringFromTerminated(text, false) : 0;
}

Addr Zelk_NewStringUTF(const char* text) {
  if (text == nullptr) throwKindFromNative(RtException::NullPointer, nullptr);
  return orOutOfMemory(stringFromTerminated(text, false));
}

Addr Zelk_NewStringFromUtf8(const char* text, int32_t slashFlag) {
  if (text == nullptr) throwKindFromNative(RtException::NullPointer, nullptr);
  return orOutOfMemory(stringFromTerminated(text, slashFlag != 0));
}

Addr Zelk_NewStringFromUtf8BytesOrNull(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || count < 0) return 0;
  // The char array is sized by the byte count; the String takes the decoded length.
  Addr s = rtServices().newString(count);
  if (s == 0) return 0;
  // Decoding never yields more characters than bytes, so the array is large enough and no counting
  // pass is needed. The bytes 41 C3 A9 reserve three characters, and length is then set to 2.
  ptr<StringObject>(s)->length =
      decodeModifiedUtf8(bytes, count, const_cast<uint16_t*>(javaStringChars(s)), false);
  return s;
}

Addr Zelk_NewStringFromUtf8Bytes(const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr) throwKindFromNative(RtException::NullPointer, nullptr);
  if (count < 0) throwKindFromNative(RtException::NegativeArraySize, nullptr);
  // The OrNull form also returns 0 for bad arguments, but the two tests above have ruled those
  // out, so a 0 here means the allocation failed.
  return orOutOfMemory(Zelk_NewStringFromUtf8BytesOrNull(bytes, count));
}

int32_t Zelk_GetStringRangeUTF(Addr string, int32_t start, int32_t count, char* buffer,
                               int32_t size) {
  checkRange(string, start, count);
  return encodeModifiedUtf8(javaStringChars(string) + start, count, buffer, size);
}

int32_t Zelk_GetStringUTF(Addr string, char* buffer, int32_t size) {
  // This test cannot be left to checkRange: javaStringLength(string) in the call below is
  // evaluated first and would already read through the null reference.
  if (string == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  return Zelk_GetStringRangeUTF(string, 0, javaStringLength(string), buffer, size);
}

int32_t Zelk_GetStringRangeLatin1(Addr string, int32_t start, int32_t count, char* buffer,
                                  int32_t size) {
  checkRange(string, start, count);
  return encodeLatin1(javaStringChars(string) + start, count, buffer, size);
}

int32_t Zelk_GetStringLatin1(Addr string, char* buffer, int32_t size) {
  if (string == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  return Zelk_GetStringRangeLatin1(string, 0, javaStringLength(string), buffer, size);
}

void Zelk_CopyMemory(const void* source, void* destination, int32_t bytes) {
  // The sign test must come before the cast, since a negative count would turn into a huge size_t.
  // memmove allows the two areas to overlap.
  if (bytes > 0) std::memmove(destination, source, static_cast<size_t>(bytes));
}

int32_t Zelk_IsInstance(Addr cls, Addr object) { return isInstanceOf(object, cls) ? 1 : 0; }

int32_t Zelk_IsAssignableFrom(Addr cls, Addr other) {
  if (cls == 0 || other == 0) throwKindFromNative(RtException::NullPointer, nullptr);
  return isAssignableFrom(cls, other) ? 1 : 0;
}

Addr Zelk_AllocObject(Addr cls) {
  ObjectSpace* objects = objectSpace();
  if (!objects) fatalError("Zelk_AllocObject before the heap started");
  VmStatus st;
  Addr o = objects->allocateObject(cls, &st);
  // st is read only on this failure path, where it selects what is thrown.
  if (o == 0) throwStatus(st);
  return o;
}

Addr Zelk_LookupInternedName(const char* text, int32_t start, int32_t length,
                             int32_t slashFlag) {
  ObjectSpace* objects = objectSpace();
  if (!objects || text == nullptr || start < 0) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int32_t n = terminatedLength(text);
  int32_t count = countModifiedUtf8(bytes, n);
  // start and length count decoded characters, not bytes, and a negative length means "to the
  // end". With 10 characters and start 4 it becomes 6; with start 12 it becomes -2, which the next
  // test rejects.
  if (length < 0) length = count - start;
  if (length < 0 || start > count - length) return 0;
  // Decode every character, then look up a String over the wanted range of them.
  Addr s = rtServices().newString(count);
  if (s == 0) return 0;
  decodeModifiedUtf8(bytes, n, const_cast<uint16_t*>(javaStringChars(s)), slashFlag != 0);
  auto* so = ptr<StringObject>(s);
  // The String's offset is in bytes, so start 4 adds 8. Adding to it keeps the offset newString
  // set, and only the view is narrowed; the characters are not moved.
  so->offset += 2 * static_cast<uint32_t>(start);
  so->length = length;
  VmStatus st;
  return objects->internString(s, false, &st);
}

}
