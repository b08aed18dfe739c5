// The native-callable entries (Zelk_*) through which natives create Strings, convert them,
// copy memory and throw Java exceptions. Throwing forms do not return; the OrNull forms
// return 0 instead of throwing. A native that calls one holds no C++ object with a destructor,
// no lock and no allocation of its own across the call: a throw abandons its frame.
#pragma once

#include <cstdint>

#include "vmword.h"

// ExceptionCode of Zelk_ThrowByCode.
enum ZelkExceptionCode : int32_t {
  kCodeNullPointer = 0,
  kCodeArrayIndexOutOfBounds = 1,
  kCodeStringIndexOutOfBounds = 16,
  kCodeIllegalArgument = 17,
  kCodeOutOfMemory = 18,
  kCodeIo = 19,
  kCodeIndexOutOfBounds = 20,
};

extern "C" {
[[noreturn]] void Zelk_ThrowByCode(int32_t code);
[[noreturn]] void Zelk_ThrowByName(const char* className);
[[noreturn]] void Zelk_ThrowByNameWithMessage(const char* className, const char* message);
[[noreturn]] void Zelk_ThrowByNameWithString(const char* className, zelk::Addr message);
[[noreturn]] void Zelk_Throw(zelk::Addr throwable);
int32_t Zelk_SetPendingException(zelk::Addr classNameString, zelk::Addr messageString);
[[noreturn]] void Zelk_FatalError(zelk::Addr message);

// The checking layer (kni.h) as native-callable entries; a failed check is a fatal error.
void Zelk_VerifyObject(zelk::Addr object, int32_t kind);
void Zelk_VerifyField(zelk::Addr object, uint32_t field, int32_t typeCode, zelk::Addr value);
void Zelk_VerifyFieldSetObj(zelk::Addr object, uint32_t field, int32_t typeCode, zelk::Addr value);
void Zelk_GetStringRange(zelk::Addr string, int32_t offset, int32_t length, uint16_t* destination);
void Zelk_VerifyArray(zelk::Addr array, int32_t index, int32_t typeCode, zelk::Addr value);
void Zelk_VerifyArraySetObj(zelk::Addr array, int32_t index, zelk::Addr object);
void Zelk_VerifyArrayCopy(zelk::Addr array, int32_t start, int32_t count, void* memory, int32_t toArray);

zelk::Addr Zelk_NewStringOfLength(int32_t n);
zelk::Addr Zelk_NewStringOfLengthOrNull(int32_t n);
zelk::Addr Zelk_NewStringFromUnicode(const uint16_t* chars, int32_t count);
zelk::Addr Zelk_NewStringFromUnicodeOrNull(const uint16_t* chars, int32_t count);
zelk::Addr Zelk_NewStringFromUnicodeUnchecked(const uint16_t* chars, int32_t count);
zelk::Addr Zelk_NewStringUTF(const char* text);
zelk::Addr Zelk_NewStringUTFOrNull(const char* text);
zelk::Addr Zelk_NewStringFromUtf8Bytes(const uint8_t* bytes, int32_t count);
zelk::Addr Zelk_NewStringFromUtf8BytesOrNull(const uint8_t* bytes, int32_t count);
zelk::Addr Zelk_NewStringFromUtf8(const char* text, int32_t slashFlag);
int32_t Zelk_GetStringUTF(zelk::Addr string, char* buffer, int32_t size);
int32_t Zelk_GetStringRangeUTF(zelk::Addr string, int32_t start, int32_t count, char* buffer,
                               int32_t size);
int32_t Zelk_GetStringLatin1(zelk::Addr string, char* buffer, int32_t size);
int32_t Zelk_GetStringRangeLatin1(zelk::Addr string, int32_t start, int32_t count, char* buffer,
                                  int32_t size);
void Zelk_CopyMemory(const void* source, void* destination, int32_t bytes);
int32_t Zelk_IsInstance(zelk::Addr cls, zelk::Addr object);
int32_t Zelk_IsAssignableFrom(zelk::Addr cls, zelk::Addr other);
zelk::Addr Zelk_AllocObject(zelk::Addr cls);
zelk::Addr Zelk_LookupInternedName(const char* text, int32_t start, int32_t length,
                                   int32_t slashFlag);

/// The entry of every stub native's generated stub: ip = the stub's data {function, argument
/// words, reference mask}, r0-r3 the first argument words.
void zelk_nativeStub();
/// Registers the pending-exception word and the reference words of a stub's argument block.
void zelk_registerStubReferences(uint32_t* pending, uint32_t* block, uint32_t mask);
/// r0 = the pending exception, lr = the stub's return address: throws it there.
void throwPendingException();
}

namespace zelk {
/// The characters of a String (its char array or the image's character pool).
const uint16_t* javaStringChars(Addr string);
/// The length of a String.
int32_t javaStringLength(Addr string);
}  // namespace zelk
