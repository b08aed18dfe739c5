// Test natives of the in-VM test suite (src/vmtests, table src/vmtests/natives.tbl), linked
// into the test executable only: they reach the native event entries and the upcall queues
// the way the window procedures and other OS threads do.
#include <cstdint>
#include <thread>

#include "nativeentries.h"
#include "zelk_events.h"
#include "zelk_os.h"
#include "zelk_upcall.h"

namespace {

std::thread gPoster;  // the producer thread of startPoster

}  // namespace

extern "C" {

// Posts one word through the native post entry.
void Java_com_zelk_vmtests_EventQueueTest_postNative(int32_t word) { OPL_os_postNativeEvent(word); }

// Starts an OS thread that posts count words (i << 4) | 10 (a previous one is waited for).
void Java_com_zelk_vmtests_EventQueueTest_startPoster(int32_t count) {
  if (gPoster.joinable()) gPoster.join();
  gPoster = std::thread([count] {
    for (int32_t i = 0; i < count; ++i) {
      OPL_os_postNativeEvent((i << 4) | 10);
      std::this_thread::yield();
    }
  });
}

// Waits for the poster thread to end.
void Java_com_zelk_vmtests_EventQueueTest_joinPoster() {
  if (gPoster.joinable()) gPoster.join();
}

// 1 while the native side has a registered queue.
int32_t Java_com_zelk_vmtests_EventQueueTest_hasEventQueue() { return OPL_os_hasEventQueue(); }

// UpcallProbe.post(kind, subtype, text, value): posts (kind, subtype) with the items 's' text
// and 'i' value into a queue of its own, which the VM loop drains into the request broker;
// 1 when the event was committed. Posting copies the characters and allocates nothing.
int32_t Java_com_zelk_vmtests_UpcallProbe_post(int32_t kind, int32_t subtype, zelk::Addr text,
                                               int32_t value) {
  static UpcallQueue* queue = Zelk_createUpcallQueue(256, 0);
  if (queue == nullptr || text == 0) return 0;
  return Zelk_postUpcall(queue, -1, kind, subtype, "si", zelk::javaStringChars(text),
                         zelk::javaStringLength(text), value);
}

// Whether the device's lights are on.
int32_t Java_com_zelk_vmtests_DevicePropertiesTest_lightsOn() { return OPL_device_lightsOn(); }

// Milliseconds until the lights go off, or -1 when they stay on without limit.
int32_t Java_com_zelk_vmtests_DevicePropertiesTest_lightsLeft() {
  int64_t end = OPL_device_lightsEndTime();
  if (end == 0xFFFFFFFF) return -1;
  return static_cast<int32_t>(end - OPL_os_currentTimeMillis());
}

}  // extern "C"
