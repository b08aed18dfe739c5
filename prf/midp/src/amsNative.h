// The application manager's native side: the store that keeps the command state between runs
// of the Java side in one process, and the upcall queue of its events (kind 111) with the
// install request that the main window posts into it. Plain C++ over the upcall queues.
#ifndef ZELK_PRF_MIDP_AMS_NATIVE_H
#define ZELK_PRF_MIDP_AMS_NATIVE_H

#include <cstdint>
#include <string>

// Bytes up to this length are kept in the static buffer; longer ones in a heap block.
constexpr int32_t kAmsStateBufferBytes = 4096;
// Words of the application manager's upcall queue.
constexpr int32_t kAmsQueueWords = 1032;
// The upcall kind of the application manager's events.
constexpr int32_t kAmsUpcallKind = 111;

// Keeps a copy of bytes[0, length); false (and nothing stored) when a heap block cannot be had.
bool amsStoreCommandState(const uint8_t* bytes, int32_t length);
// The stored length; 0 when nothing is stored.
int32_t amsStoredCommandStateLength();
// Copies the stored bytes into out (capacity bytes, at least the stored length), then clears
// the store; returns the number copied (0 when nothing was stored or out is too small, which
// also clears it).
int32_t amsTakeCommandState(uint8_t* out, int32_t capacity);

// Every ".jad" (a visible file, name under 65 characters) and ".jar" file of the device's
// store, each device path ('/' separators) followed by ';', at most 6,399 characters (files
// that no longer fit are left out).
std::u16string AMS_listInstallableFiles();

extern "C" {
// Creates the queue when none exists (target word -1); 1 done, 0 out of memory.
int32_t AMS_createEventQueue();
// Destroys the queue when one exists; 1.
int32_t AMS_destroyEventQueue();
// The queue, or null.
void* AMS_getEventQueue();
// Posts an install request (kind 111, subtype 2) for a UTF-8 path or URL: ".jad" at its end
// (case-sensitive) makes it the descriptor ("sa": path, ""), anything else the JAR ("as").
// Nothing without a queue or a path.
void AMS_postInstallRequest(const char* path);
}

#endif
