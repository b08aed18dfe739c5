// The media port over the audio engine (see media_port.h).
#include "media_port.h"

#include <memory>
#include <mutex>
#include <vector>

#include "audio_clock.h"
#include "audio_sink.h"
#include "media_engine.h"
#include "zelk_asynch.h"
#include "zelk_upcall.h"

namespace {

using zelk::media::MediaEngine;

// One media event: kind, target, subtype, one int-array item of two words, and its framing.
constexpr int32_t kEventWords = 7;
constexpr int32_t kQueuePriority = 10;
// Room for this many events before the first growth.
constexpr int32_t kFirstQueueEvents = 8;
// The fixed answers of a player that cannot change its pitch, rate or tempo.
constexpr int32_t kNormalRate = 100000;
constexpr int32_t kNormalPitch = 0;
constexpr int32_t kNormalTempo = 120000;

struct Port {
  std::mutex lock;  // guards queue, retired and queueEvents against the mixer thread's posts
  UpcallQueue* queue = nullptr;
  std::vector<UpcallQueue*> retired;  // smaller queues still drained by the VM loop
  int32_t queueEvents = 0;
  int32_t users = 0;
  std::unique_ptr<MediaEngine> engine;
};

Port& port() {
  static Port* p = new Port();  // never destroyed: the mixer thread may post during exit
  return *p;
}

// Makes a queue for events events (lock held); false when out of memory.
bool growQueueLocked(Port& p, int32_t events) {
  UpcallQueue* q = Zelk_createUpcallQueue(events * kEventWords + 1, kQueuePriority);
  if (q == nullptr) return false;
  if (p.queue != nullptr) p.retired.push_back(p.queue);
  p.queue = q;
  p.queueEvents = events;
  return true;
}

// Destroys every queue (lock held).
void destroyQueuesLocked(Port& p) {
  for (UpcallQueue* q : p.retired) Zelk_destroyUpcallQueue(q);
  p.retired.clear();
  Zelk_destroyUpcallQueue(p.queue);
  p.queue = nullptr;
  p.queueEvents = 0;
}

// Grows the queue so that every live player can have one event waiting.
void fitQueue(Port& p) {
  int32_t live = p.engine != nullptr ? static_cast<int32_t>(p.engine->playerCount()) : 0;
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.queue != nullptr && live > p.queueEvents) growQueueLocked(p, live * 2);
}

// A waker that wakes the waiting Java thread of ctx.
zelk::media::Waker wakerFor(AsynchContext* ctx) {
  if (ctx == nullptr) return nullptr;
  return [ctx]() { Zelk_wakeAsynch(ctx); };
}

// Maps the engine's must-wait answer to the wait protocol.
int32_t waitOr(int32_t r, AsynchContext* ctx) {
  if (r != zelk::media::kMustWait) return r;
  if (ctx != nullptr) ctx->state = kAsynchWaitRequested;
  return 0;
}

// Shuts the engine down and drops the queues; waiting Java threads are woken only while their
// Java side still exists.
void endEngine(Port& p, bool wakeWaiters) {
  if (p.engine != nullptr) {
    if (!wakeWaiters) p.engine->forgetWakers();
    p.engine->shutdown();
    p.engine.reset();
  }
  p.users = 0;
  std::lock_guard<std::mutex> guard(p.lock);
  destroyQueuesLocked(p);
}

}  // namespace

extern "C" {

int32_t CPL_media_open() {
  Port& p = port();
  if (++p.users == 1 && p.engine == nullptr) {
    {
      std::lock_guard<std::mutex> guard(p.lock);
      if (p.queue == nullptr) growQueueLocked(p, kFirstQueueEvents);
    }
    p.engine = std::make_unique<MediaEngine>(
        zelk::media::makeSinkFromEnvironment(), std::make_shared<zelk::media::RealClock>(),
        [](int32_t handle, int32_t kind, int32_t value) { MediaNative_postEvent(handle, kind, value); });
    if (!p.engine->open()) p.engine.reset();
  }
  return 0;
}

int32_t CPL_media_close() {
  Port& p = port();
  if (p.users > 0 && --p.users == 0) endEngine(p, true);
  return 0;
}

void CPL_media_shutdown() {
  // The Java side has ended: the contexts of its waiting threads lay in its heap.
  endEngine(port(), false);
}

int32_t CPL_media_createPlayer(int32_t type, const uint8_t* data, int32_t length) {
  Port& p = port();
  if (p.engine == nullptr || length < 0) return 0;
  int32_t h = p.engine->createPlayer(type, data, static_cast<uint32_t>(length), nullptr);
  if (h != 0) fitQueue(p);
  return h;
}

int32_t CPL_media_createMidiDevice() {
  Port& p = port();
  if (p.engine == nullptr) return 0;
  int32_t h = p.engine->createMidiDevice(nullptr);
  if (h != 0) fitQueue(p);
  return h;
}

int32_t CPL_media_openPcm(int32_t handle, int32_t channels, int32_t rate, int32_t bits,
                          const uint8_t* initial, int32_t count) {
  Port& p = port();
  if (p.engine == nullptr || handle == 0 || count < 0) return 0;
  zelk::media::PcmFormat f = zelk::media::PcmFormat::make(channels, rate, bits);
  return p.engine->openPcm(handle, f, initial, static_cast<uint32_t>(count), nullptr);
}

int32_t CPL_media_playerCommand(int32_t handle, int32_t command, int32_t value, AsynchContext* waiter) {
  Port& p = port();
  if (p.engine == nullptr) return 0;
  switch (command) {
    case 100: case 101: return kNormalPitch;
    case 102: case 103: return kNormalRate;
    case 104: case 105: return kNormalTempo;
    default: break;
  }
  if (command == zelk::media::kCmdDrain) {
    return waitOr(p.engine->command(handle, command, value, wakerFor(waiter)), waiter);
  }
  return p.engine->command(handle, command, value);
}

int32_t CPL_media_getPlayerParameter(int32_t type, int32_t key) {
  switch (key) {
    case 200: case 201: return kNormalPitch;
    case 202: case 203: return kNormalRate;
    default: return MediaEngine::parameter(type, key);
  }
}

int32_t CPL_media_streamWrite(int32_t handle, const uint8_t* data, int32_t length, int32_t last,
                              AsynchContext* waiter) {
  Port& p = port();
  if (p.engine == nullptr || length < 0) return -1;
  return waitOr(p.engine->streamWrite(handle, data, static_cast<uint32_t>(length), last, wakerFor(waiter)),
                waiter);
}

int32_t CPL_media_shortMidiEvent(int32_t handle, int32_t status, int32_t data1, int32_t data2) {
  Port& p = port();
  if (p.engine == nullptr || status < 0x80 || status > 0xFF) return -1;
  return p.engine->midiEvent(handle, static_cast<uint8_t>(status), static_cast<uint8_t>(data1 & 0x7F),
                             static_cast<uint8_t>(data2 & 0x7F));
}

int32_t CPL_media_longMidiEvent(int32_t handle, const uint8_t* data, int32_t length) {
  Port& p = port();
  if (p.engine == nullptr || length < 0 || (data == nullptr && length > 0)) return -1;
  return p.engine->midiBytes(handle, data, static_cast<uint32_t>(length));
}

int32_t MediaNative_postEvent(int32_t handle, int32_t kind, int32_t value) {
  Port& p = port();
  std::lock_guard<std::mutex> guard(p.lock);
  if (p.queue == nullptr) return 0;
  int32_t item[2] = {kind, value};
  return Zelk_postUpcall(p.queue, -1, kUpcallKindMedia, handle, "I", item, 2);
}

int32_t CPL_media_queueEvents() {
  Port& p = port();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.queueEvents;
}

int32_t CPL_media_users() { return port().users; }

int32_t CPL_media_playerCount() {
  Port& p = port();
  return p.engine != nullptr ? static_cast<int32_t>(p.engine->playerCount()) : 0;
}

}  // extern "C"
