// Linkage error texts and throws.
#include "linkerrors.h"

#include <cstdio>

#include "classimage.h"
#include "exceptions.h"

namespace zelk {

namespace {

// Builds linkage error messages in bounded buffers and throws them as Java exceptions. Each
// throwing function formats into a stack buffer through its matching text function, then raises an
// Error, or a NoClassDefFound for a missing class or a verify error. Names and signatures arrive
// as keys and are decoded through the tables given to setLinkNames, while setLinkContext supplies
// the class and method being linked. Both are shared state read at formatting time, so they must
// be set before an error is raised.
const NameTable* g_methodNames = nullptr;
const NameTable* g_fieldNames = nullptr;
SignatureText g_signatureText = nullptr;
Addr g_linkClass = 0;
uint16_t g_linkMethod = 0;
// Includes the terminating NUL, so a thrown message keeps at most 511 characters.
constexpr int32_t kMessageSize = 512;

// Appends text to a bounded NUL-terminated buffer.
struct Text {
  // The buffer belongs to the caller and needs a capacity of at least 1, because the appends write
  // a NUL even when nothing else fits.
  char* out;
  int32_t capacity;
  // Count of characters so far, and the index of the NUL after an append. It stays below capacity:
  // with capacity 8, copying stops at 7 characters and out[7] holds the NUL.
  int32_t n = 0;

  /// Appends a C string.
  Text& add(const char* s) {
    while (*s && n + 1 < capacity) out[n++] = *s++;
    out[n] = 0;
    return *this;
  }
  /// Appends a Java String (characters above 255 as '?').
  Text& addString(Addr s) {
    // A null String adds nothing, so a message can be built without its class name.
    if (s == 0) return *this;
    StringChars c = stringChars(s);
    for (int32_t i = 0; i < c.length && n + 1 < capacity; ++i) {
      out[n++] = c.chars[i] < 256 ? static_cast<char>(c.chars[i]) : '?';
    }
    out[n] = 0;
    return *this;
  }
  /// Appends the name of a key from a name table.
  Text& addName(const NameTable* table, uint16_t key) {
    uint8_t bytes[256];
    // Without a table the length is -1 and the loop does not run, leaving the name out of the
    // message.
    int32_t length = table ? table->getBytes(key, bytes, sizeof bytes) : -1;
    for (int32_t i = 0; i < length && n + 1 < capacity; ++i) out[n++] = static_cast<char>(bytes[i]);
    out[n] = 0;
    return *this;
  }
  /// Appends the Java form of a signature key.
  Text& addSignature(uint16_t key) {
    if (g_signatureText && n + 1 < capacity) {
      // The decoder writes straight into the tail of the buffer and is told only the space that
      // remains there.
      int32_t written = g_signatureText(key, out + n, capacity - n);
      // A decoder that reports the full length of a cut text must not move n past the end.
      if (written > 0) n = n + written < capacity ? n + written : capacity - 1;
    }
    out[n] = 0;
    return *this;
  }
  /// Appends the link-context suffix, or nothing without context.
  Text& addUsed() {
    // The class decides whether there is a context; a method key set without a class is not
    // printed.
    if (g_linkClass == 0) return *this;
    add(" (used in ").addString(g_linkClass);
    if (g_linkMethod != 0) add(".").addName(g_methodNames, g_linkMethod);
    return add(")");
  }
};

/// Throws a new exception of kind with the message.
[[noreturn]] void throwWithText(RtException kind, const char* message) {
  throwKindFromNative(kind, message);
}

}  // namespace

void setLinkNames(const NameTable* methodNames, const NameTable* fieldNames, SignatureText text) {
  g_methodNames = methodNames;
  g_fieldNames = fieldNames;
  g_signatureText = text;
}

void setLinkContext(Addr className, uint16_t methodNameKey) {
  // The context is replaced as a whole and stays in force until the next call, so passing 0 for
  // the class is what removes the suffix from later messages.
  g_linkClass = className;
  g_linkMethod = methodNameKey;
}

void abstractMethodText(Addr className, uint16_t nameKey, uint16_t sigKey, char* out, int32_t capacity) {
  // The temporary Text lives to the end of the full expression, so the chained calls can return
  // references to it.
  Text{out, capacity}.add("abstract method called: ").addString(className).add(".")
      .addName(g_methodNames, nameKey).addSignature(sigKey).addUsed();
}

void methodNotFoundText(Addr className, uint16_t nameKey, uint16_t sigKey, char* out, int32_t capacity) {
  Text{out, capacity}.add("method not found: ").addString(className).add(".")
      .addName(g_methodNames, nameKey).addSignature(sigKey).addUsed();
}

void fieldNotFoundText(Addr className, uint16_t nameKey, char* out, int32_t capacity) {
  // Field keys are decoded with the field table; the method table would give an unrelated name for
  // the same number.
  Text{out, capacity}.add("field not found: ").addString(className).add(".")
      .addName(g_fieldNames, nameKey).addUsed();
}

void incompatibleClassChangeText(Addr className, char* out, int32_t capacity) {
  Text{out, capacity}.add("incompatible class change in ").addString(className).addUsed();
}

void classNotFoundText(Addr className, char* out, int32_t capacity) {
  Text{out, capacity}.add("class not found: ").addString(className).addUsed();
}

void circularSuperClassText(Addr className, char* out, int32_t capacity) {
  Text{out, capacity}.add("circular super class: ").addString(className);
}

void classFormatErrorText(char* out, int32_t capacity) {
  // The class comes from the link context rather than a parameter, so setLinkContext must have
  // named it; with no context the text ends after "in ". A "used in" suffix would only repeat the
  // class.
  Text{out, capacity}.add("class format error in ").addString(g_linkClass);
}

void verifyErrorText(int32_t number, char* out, int32_t capacity) {
  // Room for any 32-bit value: the longest, -2147483648, takes 11 characters and a NUL.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  Text{out, capacity}.add("verify error ").add(digits).add(" in ").addString(g_linkClass);
}

void initializerThrewText(Addr className, Addr thrownClassName, Addr message, char* out,
                          int32_t capacity) {
  Text t{out, capacity};
  t.add("static initializer of ").addString(className).add(" threw ").addString(thrownClassName);
  // An exception without a message leaves out the colon too, ending the text at the thrown class's
  // name.
  if (message != 0) t.add(": ").addString(message);
}

void initializationFailedText(Addr className, char* out, int32_t capacity) {
  Text{out, capacity}.add("could not initialize class ").addString(className);
}

void throwAbstractMethodError(Addr className, uint16_t nameKey, uint16_t sigKey) {
  char text[kMessageSize];
  abstractMethodText(className, nameKey, sigKey, text, kMessageSize);
  // The throw does not return, so control never reaches the end of this function, as its noreturn
  // declaration requires.
  throwWithText(RtException::Error, text);
}

void throwMethodNotFound(Addr className, uint16_t nameKey, uint16_t sigKey) {
  char text[kMessageSize];
  methodNotFoundText(className, nameKey, sigKey, text, kMessageSize);
  throwWithText(RtException::Error, text);
}

void throwFieldNotFound(Addr className, uint16_t nameKey) {
  char text[kMessageSize];
  fieldNotFoundText(className, nameKey, text, kMessageSize);
  throwWithText(RtException::Error, text);
}

void throwIncompatibleClassChangeIn(Addr className) {
  char text[kMessageSize];
  incompatibleClassChangeText(className, text, kMessageSize);
  throwWithText(RtException::Error, text);
}

void throwClassNotFound(Addr className) {
  char text[kMessageSize];
  classNotFoundText(className, text, kMessageSize);
  throwWithText(RtException::NoClassDefFound, text);
}

void throwCircularSuperClass(Addr className) {
  char text[kMessageSize];
  circularSuperClassText(className, text, kMessageSize);
  throwWithText(RtException::Error, text);
}

void throwClassFormatError() {
  char text[kMessageSize];
  classFormatErrorText(text, kMessageSize);
  throwWithText(RtException::Error, text);
}

void throwVerifyError(int32_t number) {
  char text[kMessageSize];
  verifyErrorText(number, text, kMessageSize);
  // Raised as NoClassDefFound, like a class that was not found, whereas a class format error is
  // raised as a plain Error; a handler that catches only the former sees verify errors but not
  // format errors.
  throwWithText(RtException::NoClassDefFound, text);
}

}  // namespace zelk
