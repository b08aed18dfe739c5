// The application manager's native side (see amsNative.h). The command-state store is used on
// the VM thread only; the queue pointer is guarded by a lock that a post holds to its commit,
// so a queue is never destroyed under a poster on the UI thread.
#include "amsNative.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "zelk_upcall.h"

namespace {

uint8_t gStaticBuffer[kAmsStateBufferBytes];
uint8_t* gStored = nullptr;
int32_t gStoredLength = 0;

std::mutex gQueueLock;
UpcallQueue* gQueue = nullptr;

// Frees the stored copy when it is a heap block and forgets it.
void clearStore() {
  if (gStored != nullptr && gStored != gStaticBuffer) std::free(gStored);
  gStored = nullptr;
  gStoredLength = 0;
}

// The UTF-16 units of a UTF-8 text (bad sequences become U+FFFD).
std::u16string utf16Of(const char* s) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && more == 0) c = 0xFFFD;
    else if (more > 0) c &= (0x3F >> more);
    for (int i = 0; i < more; i++) {
      if ((*p & 0xC0) != 0x80) { c = 0xFFFD; break; }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
    }
  }
  return out;
}

}  // namespace

bool amsStoreCommandState(const uint8_t* bytes, int32_t length) {
  if (length < 0 || (length > 0 && bytes == nullptr)) return false;
  uint8_t* target = gStaticBuffer;
  if (length > kAmsStateBufferBytes) {
    clearStore();
    target = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (target == nullptr) return false;
  } else if (gStored != nullptr && gStored != gStaticBuffer) {
    clearStore();
  }
  if (length > 0) std::memcpy(target, bytes, static_cast<size_t>(length));
  gStored = target;
  gStoredLength = length;
  return true;
}

int32_t amsStoredCommandStateLength() { return gStored != nullptr ? gStoredLength : 0; }

int32_t amsTakeCommandState(uint8_t* out, int32_t capacity) {
  int32_t n = amsStoredCommandStateLength();
  int32_t copied = 0;
  if (n > 0 && out != nullptr && capacity >= n) {
    std::memcpy(out, gStored, static_cast<size_t>(n));
    copied = n;
  }
  clearStore();
  return copied;
}

extern "C" {

int32_t AMS_createEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (gQueue == nullptr) {
    gQueue = Zelk_createUpcallQueue(kAmsQueueWords, 0);
    if (gQueue == nullptr) return 0;
  }
  return 1;
}

int32_t AMS_destroyEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (gQueue != nullptr) {
    Zelk_destroyUpcallQueue(gQueue);
    gQueue = nullptr;
  }
  return 1;
}

void* AMS_getEventQueue() {
  std::lock_guard<std::mutex> lock(gQueueLock);
  return gQueue;
}

void AMS_postInstallRequest(const char* path) {
  if (path == nullptr) return;
  std::u16string text = utf16Of(path);
  size_t n = std::strlen(path);
  bool descriptor = n >= 4 && std::strcmp(path + n - 4, ".jad") == 0;
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  static const uint16_t kEmpty[1] = {0};
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (gQueue == nullptr) return;
  if (descriptor) {
    Zelk_postUpcall(gQueue, -1, kAmsUpcallKind, 2, "ss", units, length, kEmpty, 0);
  } else {
    Zelk_postUpcall(gQueue, -1, kAmsUpcallKind, 2, "ss", kEmpty, 0, units, length);
  }
}

}  // extern "C"
