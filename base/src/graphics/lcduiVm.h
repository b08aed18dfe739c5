// The narrow seam between the graphics layer and the VM. Everything the drawing primitives,
// fonts and image decoders need from the VM goes through these few functions and through the
// callbacks that the creator of an ImageDecoderSink supplies (Java arrays and Image fields).
// The VM's native bridge implements them; the graphics tests link a small fake.
#pragma once

#include <cstdint>

// Opaque Java object reference (an address in the Java heap on the device).
typedef struct LCDUI_JavaObject* JRef;

// Numbers with which native code throws built-in Java exceptions.
enum ExceptionCode : int {
  kNoException = -1,
  kNullPointer = 0,
  kArrayIndexOutOfBounds = 1,
  kStringIndexOutOfBounds = 16,
  kIllegalArgument = 17,
  kOutOfMemory = 18,
};

extern "C" {
// Records a pending Java exception of the given code; the caller returns right after.
void LCDUI_vmThrow(int code);
// Records a pending Java exception of the named class; the caller returns right after.
void LCDUI_vmThrowByName(const char* className);
// Runs a garbage collection: mode 0 plain, mode 1 compacting (may finalise images).
void LCDUI_vmCollect(int mode);
// Returns the value of a system property, or null when it is not set.
const char* LCDUI_vmProperty(const char* key);
}
