// Test natives of the in-VM test suite (src/vmtests, table src/vmtests/natives.tbl), linked
// into the test executable only: they reach the native event entries and the upcall queues
// the way the window procedures and other OS threads do; and they hand the ZIP fixtures that
// the build embedded (a real suite JAR and what the host's unzip extracted from it) to Java.
#include <cstdint>
#include <cstring>
#include <thread>

#include "exceptions.h"
#include "layout.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "zipglue.h"
#include "zelk_events.h"
#include "zelk_os.h"
#include "zelk_upcall.h"

namespace {

std::thread gPoster;  // the producer thread of startPoster

#if ZELK_ZIP_FIXTURES
extern "C" const uint8_t* const zelk_zipFixtures[];
extern "C" const int32_t zelk_zipFixtureCount;
#endif

/// The bytes of fixture which (null and 0 when there is no such fixture).
const uint8_t* zipFixture(int32_t which, int32_t* length) {
#if ZELK_ZIP_FIXTURES
  if (which >= 0 && which < zelk_zipFixtureCount) {
    *length = static_cast<int32_t>(zelk_zipFixtures[2 * which + 1] - zelk_zipFixtures[2 * which]);
    return zelk_zipFixtures[2 * which];
  }
#endif
  *length = 0;
  return nullptr;
}

}  // namespace

extern "C" {

// ZipTest.fixtureLength(which): the byte length of a ZIP fixture, -1 when it is missing.
int32_t Java_com_zelk_vmtests_ZipTest_fixtureLength(int32_t which) {
  int32_t length = 0;
  return zipFixture(which, &length) == nullptr ? -1 : length;
}

// ZipTest.liveStreams(): native compression streams allocated and not yet freed.
int32_t Java_com_zelk_vmtests_ZipTest_liveStreams() { return ZIP_liveStreams(); }

// ZipTest.fixtureCopy(which, dst): copies a fixture into dst, which must have its length.
void Java_com_zelk_vmtests_ZipTest_fixtureCopy(int32_t which, zelk::Addr dst) {
  int32_t length = 0;
  const uint8_t* bytes = zipFixture(which, &length);
  if (dst == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  if (bytes == nullptr || zelk::ptr<zelk::ArrayHeader>(dst)->length != length) {
    zelk::throwKindFromNative(zelk::RtException::ArrayIndexOutOfBounds, nullptr);
  }
  std::memcpy(zelk::ptr<uint8_t>(dst + zelk::layout::ARRAY_DATA), bytes, static_cast<size_t>(length));
}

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
