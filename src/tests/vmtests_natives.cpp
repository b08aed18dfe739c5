// Test natives of the in-VM test suite (src/vmtests, table src/vmtests/natives.tbl), linked
// into the test executable only: they reach the native event entries the way the window
// procedures and other OS threads do.
#include <cstdint>
#include <thread>

#include "zelk_events.h"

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

}  // extern "C"
