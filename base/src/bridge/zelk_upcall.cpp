// Upcall queues (see zelk_upcall.h). A queue is a header and a ring of 32-bit words; an event
// is [item count][target][kind][subtype] followed by its items:
//   'i' [-2][value]   'I' [~n][n words]   's'/'a' [n + 1][n UTF-16 units, two per word].
// Producers build an event at a tentative write index under the queue's producer lock and
// publish it with one store of the committed write index; the VM thread reads below that
// index without a lock and publishes its read index after copying the event.
// Queues are registered in one list under one short lock. A post or a read first pins the
// queue (under that lock: still registered? count one user), so a queue destroyed on another
// OS thread is unlinked at once but freed only when its last user has left it.
#include "zelk_upcall.h"

#include <atomic>
#include <cassert>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

struct UpcallQueue {
  UpcallQueue* next = nullptr;
  int32_t priority = 0;
  std::atomic<int32_t> readIndex{0};
  std::atomic<int32_t> committedWrite{0};
  int32_t capacity = 0;
  int32_t tentativeWrite = -1;  // -1 when no post is in progress
  int32_t readCursor = -1;      // -1 when no read is in progress
  std::mutex producerLock;
  std::atomic<int32_t> users{0};  // posts and reads inside the queue
  int32_t* ring = nullptr;
};

namespace {

enum : int32_t { kIntItemHeader = -2, kEventHeaderWords = 4 };

std::mutex gRegistryLock;
UpcallQueue* gQueues = nullptr;  // ascending priority

// True when `queue` is linked; the registry lock is held by the caller.
bool isRegistered(const UpcallQueue* queue) {
  for (UpcallQueue* q = gQueues; q; q = q->next) {
    if (q == queue) return true;
  }
  return false;
}

// Keeps a registered queue from being freed while the holder works in it.
class QueuePin {
 public:
  explicit QueuePin(UpcallQueue* q) {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    if (q && isRegistered(q)) {
      q->users.fetch_add(1, std::memory_order_acquire);
      queue_ = q;
    }
  }
  ~QueuePin() {
    if (queue_) queue_->users.fetch_sub(1, std::memory_order_release);
  }
  QueuePin(const QueuePin&) = delete;
  QueuePin& operator=(const QueuePin&) = delete;
  // The pinned queue, null when it was not registered.
  UpcallQueue* get() const { return queue_; }

 private:
  UpcallQueue* queue_ = nullptr;
};

// Free words between a write position and the read index.
int32_t freeWords(const UpcallQueue* q, int32_t write) {
  int32_t read = q->readIndex.load(std::memory_order_acquire);
  return write < read ? read - write : read + q->capacity - write;
}

// Word `offset` places after `index`, wrapping around the ring.
int32_t advance(const UpcallQueue* q, int32_t index, int32_t offset) {
  return (index + offset) % q->capacity;
}

// Puts `count` UTF-16 units (two per word, the last word padded with 0) as one item body.
int32_t putUnits(UpcallQueue* q, const uint16_t* units, int32_t count) {
  return Zelk_upcallQueuePutBytes(q, units, count * 2);
}

// Puts an 8-bit NUL-terminated string widened to UTF-16, two characters per word.
int32_t putWidened(UpcallQueue* q, const char* text, int32_t count) {
  for (int32_t i = 0; i < count; i += 2) {
    uint16_t pair[2] = {static_cast<uint8_t>(text[i]),
                        static_cast<uint16_t>(i + 1 < count ? static_cast<uint8_t>(text[i + 1]) : 0)};
    int32_t word;
    std::memcpy(&word, pair, sizeof word);
    if (!Zelk_upcallQueuePutWord(q, word)) return 0;
  }
  return 1;
}

// Puts one item of format letter `letter` taking its arguments from `args`; 1 when it fit,
// -1 for an unknown letter (skipped, arguments untouched), 0 when it did not fit.
int32_t putItem(UpcallQueue* q, char letter, va_list& args) {
  switch (letter) {
    case 'i': {
      int32_t value = va_arg(args, int32_t);
      return Zelk_upcallQueuePutWord(q, kIntItemHeader) && Zelk_upcallQueuePutWord(q, value);
    }
    case 'I': {
      const int32_t* values = va_arg(args, const int32_t*);
      int32_t count = va_arg(args, int32_t);
      if (count < 0 || (count > 0 && !values)) return 0;
      return Zelk_upcallQueuePutWord(q, ~count) &&
             Zelk_upcallQueuePutBytes(q, values, count * 4);
    }
    case 's': {
      const uint16_t* units = va_arg(args, const uint16_t*);
      int32_t count = va_arg(args, int32_t);
      if (count < 0 || (count > 0 && !units)) return 0;
      return Zelk_upcallQueuePutWord(q, count + 1) && putUnits(q, units, count);
    }
    case 'a': {
      const char* text = va_arg(args, const char*);
      if (!text) text = "";
      int32_t count = static_cast<int32_t>(std::strlen(text));
      return Zelk_upcallQueuePutWord(q, count + 1) && putWidened(q, text, count);
    }
    default:
      return -1;
  }
}

// Copies `count` words from the read cursor into `out`, advancing the cursor.
void readWords(UpcallQueue* q, void* out, int32_t byteCount) {
  auto* bytes = static_cast<uint8_t*>(out);
  int32_t words = (byteCount + 3) / 4;
  for (int32_t i = 0; i < words; ++i) {
    int32_t word = q->ring[q->readCursor];
    int32_t take = byteCount - i * 4 < 4 ? byteCount - i * 4 : 4;
    std::memcpy(bytes + i * 4, &word, take);
    q->readCursor = advance(q, q->readCursor, 1);
  }
}

// Reads the word at the read cursor and advances it.
int32_t readWord(UpcallQueue* q) {
  int32_t word = q->ring[q->readCursor];
  q->readCursor = advance(q, q->readCursor, 1);
  return word;
}

// The first linked queue holding an unread event, pinned for the caller; null when none.
UpcallQueue* pinFirstPending() {
  std::lock_guard<std::mutex> lock(gRegistryLock);
  for (UpcallQueue* q = gQueues; q; q = q->next) {
    if (q->readIndex.load(std::memory_order_relaxed) != q->committedWrite.load(std::memory_order_acquire)) {
      q->users.fetch_add(1, std::memory_order_acquire);
      return q;
    }
  }
  return nullptr;
}

}  // namespace

// Allocates and links a queue before the existing queues of equal priority.
extern "C" UpcallQueue* Zelk_createUpcallQueue(int32_t capacity, int32_t priority) {
  if (capacity < kEventHeaderWords + 1) return nullptr;
  auto* q = new (std::nothrow) UpcallQueue;
  if (!q) return nullptr;
  q->ring = new (std::nothrow) int32_t[capacity];
  if (!q->ring) {
    delete q;
    return nullptr;
  }
  q->capacity = capacity;
  q->priority = priority;
  std::lock_guard<std::mutex> lock(gRegistryLock);
  UpcallQueue** link = &gQueues;
  while (*link && (*link)->priority < priority) link = &(*link)->next;
  q->next = *link;
  *link = q;
  return q;
}

// Unlinks a queue and frees it once no post or read is inside it.
extern "C" void Zelk_destroyUpcallQueue(UpcallQueue* queue) {
  if (!queue) return;
  {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    UpcallQueue** link = &gQueues;
    while (*link && *link != queue) link = &(*link)->next;
    if (!*link) return;
    *link = queue->next;
  }
  while (queue->users.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  delete[] queue->ring;
  delete queue;
}

// Appends one word at the tentative write index, keeping one word free.
extern "C" int32_t Zelk_upcallQueuePutWord(UpcallQueue* q, int32_t word) {
  if (!q || q->tentativeWrite < 0) return 0;
  if (freeWords(q, q->tentativeWrite) <= 1) return 0;
  q->ring[q->tentativeWrite] = word;
  q->tentativeWrite = advance(q, q->tentativeWrite, 1);
  return 1;
}

// Appends `length` bytes as whole words (the last padded with 0), all or nothing.
extern "C" int32_t Zelk_upcallQueuePutBytes(UpcallQueue* q, const void* bytes, int32_t length) {
  if (!q || q->tentativeWrite < 0 || length < 0) return 0;
  int32_t words = (length + 3) / 4;
  if (words == 0) return 1;
  if (freeWords(q, q->tentativeWrite) <= words) return 0;
  const auto* src = static_cast<const uint8_t*>(bytes);
  for (int32_t i = 0; i < words; ++i) {
    int32_t word = 0;
    int32_t take = length - i * 4 < 4 ? length - i * 4 : 4;
    std::memcpy(&word, src + i * 4, take);
    q->ring[q->tentativeWrite] = word;
    q->tentativeWrite = advance(q, q->tentativeWrite, 1);
  }
  return 1;
}

// Builds the event at the tentative index and commits it only when every part fit.
extern "C" int32_t Zelk_postUpcall(UpcallQueue* q, int32_t target, int32_t kind, int32_t subtype,
                                   const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t committed = Zelk_postUpcallV(q, target, kind, subtype, format, args);
  va_end(args);
  return committed;
}

// Zelk_postUpcall with a va_list.
extern "C" int32_t Zelk_postUpcallV(UpcallQueue* q, int32_t target, int32_t kind, int32_t subtype,
                                    const char* format, va_list incoming) {
  int32_t committed = 0;
  {
    QueuePin pin(q);
    if (!pin.get()) return 0;
    std::lock_guard<std::mutex> producer(q->producerLock);
    int32_t start = q->committedWrite.load(std::memory_order_relaxed);
    q->tentativeWrite = start;
    bool fit = Zelk_upcallQueuePutWord(q, 0) && Zelk_upcallQueuePutWord(q, target) &&
               Zelk_upcallQueuePutWord(q, kind) && Zelk_upcallQueuePutWord(q, subtype);
    va_list args;
    va_copy(args, incoming);
    for (const char* f = format ? format : ""; fit && *f; ++f) {
      int32_t r = putItem(q, *f, args);
      if (r == 0) fit = false;
      if (r == 1) ++q->ring[start];
    }
    va_end(args);
    if (fit) q->committedWrite.store(q->tentativeWrite, std::memory_order_release);
    q->tentativeWrite = -1;
    committed = fit ? 1 : 0;
  }
  if (committed) zelkWakeVm();
  return committed;
}

// Reads one item at the read cursor: an int array for headers below 1, else a String.
extern "C" JRef Zelk_readUpcallItem(UpcallQueue* q) {
  const ZelkVmPort& port = zelkVmPort();
  int32_t header = readWord(q);
  if (header < 1) {
    int32_t count = ~header;
    assert(count >= 0 && count < q->capacity && "upcall int item larger than its ring");
    if (!port.newIntArrayOrNull) return nullptr;
    JRef array = port.newIntArrayOrNull(count);
    if (!array) return nullptr;
    if (count > 0) readWords(q, port.intArrayData(array), count * 4);
    return array;
  }
  int32_t count = header - 1;
  assert(count < q->capacity * 2 && "upcall string larger than its ring");
  std::unique_ptr<uint16_t[]> units(new (std::nothrow) uint16_t[count + 2]);
  if (!units || !port.newStringFromUnicodeOrNull) return nullptr;
  readWords(q, units.get(), count * 2);
  return port.newStringFromUnicodeOrNull(units.get(), count);
}

// Reads the event at the read index into `event`; consumes it only when every item was made.
extern "C" int32_t Zelk_readUpcallEvent(UpcallQueue* q, UpcallEvent* event) {
  int32_t read = q->readIndex.load(std::memory_order_relaxed);
  if (read == q->committedWrite.load(std::memory_order_acquire)) return 0;
  const ZelkVmPort& port = zelkVmPort();
  q->readCursor = read;
  int32_t items = readWord(q);
  event->target = readWord(q);
  event->kind = readWord(q);
  event->subtype = readWord(q);
  event->args = nullptr;
  bool ok = true;
  if (items == 1) {
    // A single item whose allocation fails stays queued and is read again next time.
    event->args = Zelk_readUpcallItem(q);
    ok = event->args != nullptr;
  } else if (items >= 2) {
    JRef array = port.newObjectArrayOrNull ? port.newObjectArrayOrNull(items) : nullptr;
    ok = array != nullptr;
    if (ok) {
      if (port.pushReference) port.pushReference(&array);
      for (int32_t i = 0; ok && i < items; ++i) {
        JRef item = Zelk_readUpcallItem(q);
        ok = item != nullptr;
        if (ok) port.setObjectArrayElement(array, i, item);
      }
      if (port.popReferences) port.popReferences(1);
      event->args = array;
    }
  }
  if (ok) q->readIndex.store(q->readCursor, std::memory_order_release);
  q->readCursor = -1;
  if (!ok) event->args = nullptr;
  return ok ? 1 : 0;
}

// Drains every queue, lowest priority value first, into the Java listeners.
extern "C" int32_t Zelk_dispatchUpcalls() {
  const ZelkVmPort& port = zelkVmPort();
  for (;;) {
    // The queue stays pinned while it is read and is let go before Java runs, which may
    // itself create or destroy queues; the scan then starts again from the head.
    UpcallEvent event{};
    UpcallQueue* q = pinFirstPending();
    if (!q) return 1;
    int32_t ok = Zelk_readUpcallEvent(q, &event);
    q->users.fetch_sub(1, std::memory_order_release);
    if (!ok) return 0;
    if (port.dispatchUpcall) port.dispatchUpcall(event.target, event.kind, event.subtype, event.args);
  }
}

// 1 when any queue holds an unread event.
extern "C" int32_t Zelk_upcallsPending() {
  UpcallQueue* q = pinFirstPending();
  if (q) q->users.fetch_sub(1, std::memory_order_release);
  return q ? 1 : 0;
}

// Words a post could still use (free words minus the one that always stays free).
int32_t zelkUpcallFreeWords(const UpcallQueue* q) {
  return freeWords(q, q->committedWrite.load(std::memory_order_acquire)) - 1;
}
