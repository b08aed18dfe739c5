// The errors of linking classes on the device: each throws a new java.lang.Error or
// NoClassDefFoundError whose message names what is missing, followed by the link context
// (" (used in " + class, then "." + method when one is being linked, then ")").
#pragma once

#include <cstdint>

#include "nametable.h"
#include "vmword.h"

namespace zelk {

/// Writes the Java form of a signature key into out (NUL-terminated, cut to capacity); the
/// number of characters written.
using SignatureText = int32_t (*)(uint16_t key, char* out, int32_t capacity);

/// The name tables that turn keys into text, and the signature decoder.
void setLinkNames(const NameTable* methodNames, const NameTable* fieldNames, SignatureText text);
/// The class being linked (a String, or 0 for none) and the method (name key, or 0).
void setLinkContext(Addr className, uint16_t methodNameKey);

// The message texts (into out, NUL-terminated, cut to capacity).
void abstractMethodText(Addr className, uint16_t nameKey, uint16_t sigKey, char* out, int32_t capacity);
void methodNotFoundText(Addr className, uint16_t nameKey, uint16_t sigKey, char* out, int32_t capacity);
void fieldNotFoundText(Addr className, uint16_t nameKey, char* out, int32_t capacity);
void incompatibleClassChangeText(Addr className, char* out, int32_t capacity);
void classNotFoundText(Addr className, char* out, int32_t capacity);
void circularSuperClassText(Addr className, char* out, int32_t capacity);
void classFormatErrorText(char* out, int32_t capacity);
void verifyErrorText(int32_t number, char* out, int32_t capacity);
/// The Error that stands for a static initialiser's exception that is no Error: the class,
/// the exception's class and its message (a String, or 0).
void initializerThrewText(Addr className, Addr thrownClassName, Addr message, char* out,
                          int32_t capacity);
/// The NoClassDefFoundError of a class whose static initialiser failed before.
void initializationFailedText(Addr className, char* out, int32_t capacity);

// The throwing forms (from native code; they do not return).
[[noreturn]] void throwAbstractMethodError(Addr className, uint16_t nameKey, uint16_t sigKey);
[[noreturn]] void throwMethodNotFound(Addr className, uint16_t nameKey, uint16_t sigKey);
[[noreturn]] void throwFieldNotFound(Addr className, uint16_t nameKey);
[[noreturn]] void throwIncompatibleClassChangeIn(Addr className);
[[noreturn]] void throwClassNotFound(Addr className);
[[noreturn]] void throwCircularSuperClass(Addr className);
[[noreturn]] void throwClassFormatError();
[[noreturn]] void throwVerifyError(int32_t number);

}  // namespace zelk
