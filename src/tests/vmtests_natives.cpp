// Test natives of the in-VM test suite (src/vmtests, table src/vmtests/natives.tbl), linked
// into the test executable only: they reach the native event entries and the upcall queues
// the way the window procedures and other OS threads do; they are blocking natives that wait,
// are woken from other OS threads and ask to be called again; and they hand the ZIP fixtures
// that the build embedded (a real suite JAR and what the host's unzip extracted from it) to Java.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "exceptions.h"
#include "layout.h"
#include "m3g_glue.h"
#include "m3g_kit.h"
#include "m3g_port_vm.h"
#include "nativebridge.h"
#include "nativeentries.h"
#include "formdlg.h"
#include "formwnd.h"
#include "items.h"
#include "nativeui_events.h"
#include "objectmodel.h"
#include "pim_port.h"
#include "rtservices.h"
#include "zipglue.h"
#include "zelk_asynch.h"
#include "zelk_events.h"
#include "zelk_os.h"
#include "vmstart.h"
#include "zelk_upcall.h"
#include "wce/dataroot.h"
#include "wce/menu.h"
#include "wce/screen.h"
#include "x11_grab.h"

namespace {

std::thread gPoster;  // the producer thread of startPoster

// The trace of the form window's API calls that LcduiProbe.trace() hands out.
std::string& formTrace() {
  static std::string trace;
  return trace;
}

// Appends one API call to the trace (the oldest half goes when it grows past 64 KB).
void observeForm(UINT message, int32_t handle, const NuiRecord* r) {
  std::string& t = formTrace();
  if (t.size() > 64 * 1024) t.erase(0, t.size() / 2);
  char line[96];
  if (r != nullptr) {
    snprintf(line, sizeof line, "%s %d %d %d %d\n", FormDlg_messageName(message), r->a, r->b, r->c, r->d);
  } else {
    snprintf(line, sizeof line, "%s %d\n", FormDlg_messageName(message), handle);
  }
  t += line;
}

// The test executable watches the form window's API from the start.
struct ObserverInstaller {
  ObserverInstaller() { FormDlg_setObserver(observeForm); }
} gObserverInstaller;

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

// ---- blocking natives ----

// What the blocking test natives keep in their thread's scratch across calls.
struct BlockingScratch {
  int64_t start;  // the runtime clock's microseconds at the first call
  int32_t calls;
  uint8_t pattern[100];  // written at the first call, checked at the last
};
static_assert(sizeof(BlockingScratch) <= kAsynchScratchSize, "fits the scratch area");

std::thread gWaker;                      // the OS thread that wakes wakeFromThread's call
AsynchContext* volatile gParked = nullptr;  // the context parkUntilWoken waits in
volatile int32_t gCleanups = 0;          // cleanup hooks run so far

/// The runtime's own clock (the one its waits and time-outs count on), in microseconds.
int64_t runtimeMicros() { return zelk::rtServices().nowMicros(); }

/// The running call's scratch.
BlockingScratch* scratchOf(AsynchContext* c) { return static_cast<BlockingScratch*>(Zelk_asynchScratch(c)); }

/// Starts a call: the start time, one call, the pattern written.
void beginCall(AsynchContext* c) {
  BlockingScratch* s = scratchOf(c);
  s->start = runtimeMicros();
  s->calls = 1;
  for (int i = 0; i < static_cast<int>(sizeof s->pattern); ++i) s->pattern[i] = static_cast<uint8_t>(i * 7 + 1);
}

/// Whether the pattern of beginCall is still in the scratch.
bool patternIntact(AsynchContext* c) {
  BlockingScratch* s = scratchOf(c);
  for (int i = 0; i < static_cast<int>(sizeof s->pattern); ++i) {
    if (s->pattern[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
  }
  return true;
}

/// Whole milliseconds since the call began, on the runtime's clock: a wait of n ms that the
/// runtime ends on time gives at least n.
int32_t elapsed(AsynchContext* c) { return static_cast<int32_t>((runtimeMicros() - scratchOf(c)->start) / 1000); }

/// Cleanup hook: counts its runs.
void countCleanup(AsynchContext*) { gCleanups = gCleanups + 1; }

// The stepped blit clock of LcduiProbe.stepBlitClock and the earliest UI timer deadline the
// 40 ms rule asked of it since LcduiProbe.uiTimerAsked (-1 for none); used on the VM thread
// only, as the rule uses them.
int64_t gSteppedBlitMs = 0;
int64_t gAskedDeadline = -1;

/// The stepped blit clock's reading.
int64_t steppedBlitClock() { return gSteppedBlitMs; }

/// The stepped UI timer: notes the deadline and sets no timer (the test fires it).
void noteUiTimer(int64_t, int64_t deadline) {
  if (gAskedDeadline < 0 || deadline < gAskedDeadline) gAskedDeadline = deadline;
}

/// Cleanup hook of wakeFromThread: takes the waker thread back, then counts.
void joinWaker(AsynchContext* c) {
  if (gWaker.joinable()) gWaker.join();
  countCleanup(c);
}

/// The answer of a call found in an unexpected state: -1000 - state.
int32_t unexpected(AsynchContext* c) { return -1000 - c->state; }

}  // namespace

extern "C" {

// AsynchTest.timedWait(ms): waits ms milliseconds that nobody cuts short; the final call
// (timed out) answers the milliseconds that passed, -2 when the scratch was disturbed.
int32_t Java_com_zelk_vmtests_AsynchTest_timedWait(int32_t ms) {
  AsynchContext* c = Zelk_currentAsynchContext();
  if (c == nullptr) return -1;
  switch (c->state) {
    case kAsynchFirstCall:
      beginCall(c);
      c->cleanupHook = countCleanup;
      c->timeout = ms;
      c->state = kAsynchWaitRequested;
      return kAsynchWouldBlock;
    case kAsynchTimedOut:
      return patternIntact(c) ? elapsed(c) : -2;
    default:
      return unexpected(c);
  }
}

// AsynchTest.wakeFromThread(delay): waits with a long time-out while an OS thread wakes it
// after delay ms; the final call (woken) answers the milliseconds that passed.
int32_t Java_com_zelk_vmtests_AsynchTest_wakeFromThread(int32_t delay) {
  AsynchContext* c = Zelk_currentAsynchContext();
  if (c == nullptr) return -1;
  switch (c->state) {
    case kAsynchFirstCall:
      if (gWaker.joinable()) gWaker.join();
      beginCall(c);
      c->cleanupHook = joinWaker;
      c->timeout = 60000;
      c->state = kAsynchWaitRequested;
      gWaker = std::thread([c, delay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        Zelk_wakeAsynch(c);
      });
      return kAsynchWouldBlock;
    case kAsynchWoken:
      return patternIntact(c) ? elapsed(c) : -2;
    default:
      return unexpected(c);
  }
}

// AsynchTest.callAgain(times): asks to be called again at once until it has been called
// times times; answers the number of calls.
int32_t Java_com_zelk_vmtests_AsynchTest_callAgain(int32_t times) {
  AsynchContext* c = Zelk_currentAsynchContext();
  if (c == nullptr) return -1;
  if (c->state == kAsynchFirstCall) {
    beginCall(c);
    c->cleanupHook = countCleanup;
  } else if (c->state == kAsynchWoken) {
    scratchOf(c)->calls += 1;
  } else {
    return unexpected(c);
  }
  if (scratchOf(c)->calls < times) {
    c->state = kAsynchCallAgain;
    return kAsynchWouldBlock;
  }
  return patternIntact(c) ? scratchOf(c)->calls : -2;
}

// AsynchTest.parkUntilWoken(): waits without a time-out until wakeParked; answers 1 when
// woken in the same context with its scratch intact.
int32_t Java_com_zelk_vmtests_AsynchTest_parkUntilWoken() {
  AsynchContext* c = Zelk_currentAsynchContext();
  if (c == nullptr) return -1;
  switch (c->state) {
    case kAsynchFirstCall:
      beginCall(c);
      c->cleanupHook = countCleanup;
      c->timeout = 0;
      c->state = kAsynchWaitRequested;
      gParked = c;
      return kAsynchWouldBlock;
    case kAsynchWoken:
      if (gParked != c) return -3;  // the context moved while its thread was parked
      gParked = nullptr;
      return patternIntact(c) ? 1 : -2;
    default:
      return unexpected(c);
  }
}

// AsynchTest.wakeParked(): wakes the call of parkUntilWoken from an OS thread of its own;
// 0 when no call is parked.
int32_t Java_com_zelk_vmtests_AsynchTest_wakeParked() {
  AsynchContext* c = gParked;
  if (c == nullptr) return 0;
  std::thread waker([c] { Zelk_wakeAsynch(c); });
  waker.join();
  return 1;
}

// AsynchTest.isParked(): 1 while a call of parkUntilWoken is parked.
int32_t Java_com_zelk_vmtests_AsynchTest_isParked() { return gParked != nullptr ? 1 : 0; }

// AsynchTest.cleanups(): cleanup hooks run so far.
int32_t Java_com_zelk_vmtests_AsynchTest_cleanups() { return gCleanups; }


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

// LcduiProbe.trace(): the calls of the form window's API since the last call, one line each
// (the message's name and handle word; a blit's rectangle), as a String.
zelk::Addr Java_com_zelk_vmtests_LcduiProbe_trace() {
  std::string t;
  t.swap(formTrace());
  return Zelk_NewStringFromUtf8Bytes(reinterpret_cast<const uint8_t*>(t.data()),
                                     static_cast<int32_t>(t.size()));
}

// LcduiProbe.watchForm(on): the trace of the form window's API on (as from the start) or off
// (benches count what the runtime does, not the trace's formatting).
void Java_com_zelk_vmtests_LcduiProbe_watchForm(int32_t on) { FormDlg_setObserver(on ? observeForm : nullptr); }

// LcduiProbe.target(): the event target id the bridge set, -1 for none.
int32_t Java_com_zelk_vmtests_LcduiProbe_target() { return nuiEventTarget(); }

// LcduiProbe.stepBlitClock(ms): the 40 ms rule of Canvas copies reads a clock that moves only
// by these steps (the first step counts from the runtime's clock), and its UI timer is only
// noted, so that the test decides which copies are held back and when the timer's event
// comes; a negative step gives the rule the runtime's clock and the UI timer again.
void Java_com_zelk_vmtests_LcduiProbe_stepBlitClock(int32_t ms) {
  static bool stepped = false;
  if (ms < 0) {
    stepped = false;
    FormDlg_setBlitTimer(nullptr, nullptr);
    return;
  }
  if (!stepped) {
    stepped = true;
    gSteppedBlitMs = OPL_os_currentTimeMillis();
    gAskedDeadline = -1;
    FormDlg_setBlitTimer(steppedBlitClock, noteUiTimer);
  }
  gSteppedBlitMs += ms;
}

// LcduiProbe.uiTimerAsked(): milliseconds from the stepped clock's reading to the earliest
// deadline the 40 ms rule asked of the UI timer since the last call, -1 when it asked none.
int32_t Java_com_zelk_vmtests_LcduiProbe_uiTimerAsked() {
  int64_t asked = gAskedDeadline;
  gAskedDeadline = -1;
  return asked < 0 ? -1 : static_cast<int32_t>(asked - gSteppedBlitMs);
}

// ScreenProbe.pixel(x, y): the headless screen's RGB565 pixel at (x, y), 0 outside.
int32_t Java_com_zelk_vmtests_ScreenProbe_pixel(int32_t x, int32_t y) { return wce::headless::pixel(x, y); }

// ScreenProbe.grab(pixels, width, height): the screen's top-left pixels as RGB565 into the
// int[] pixels: 1 when read back from the X server (the X11 screen), 2 from the headless
// screen, 0 when they could not be read or do not fit.
int32_t Java_com_zelk_vmtests_ScreenProbe_grab(zelk::Addr pixels, int32_t width, int32_t height) {
  if (pixels == 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
  int32_t n = zelk::ptr<zelk::ArrayHeader>(pixels)->length;
  if (n < width * height) return 0;
  std::vector<uint16_t> got(static_cast<size_t>(width) * height);
  int32_t how = 2;
  if (std::strcmp(wce::screen().name(), "x11") == 0) {
    if (!x11GrabScreen(got.data(), width, height)) return 0;
    how = 1;
  } else {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) got[static_cast<size_t>(y) * width + x] = wce::headless::pixel(x, y);
    }
  }
  // The whole screen, the task bar and the soft-key bar included: the X window shows the
  // frame the headless screen composes.
  int32_t* to = zelk::ptr<int32_t>(pixels + zelk::layout::ARRAY_DATA);
  for (int32_t i = 0; i < width * height; ++i) to[i] = got[static_cast<size_t>(i)];
  return how;
}

// ScreenProbe.workArea(rect): the work area (left, top, right, bottom) into the int[4] rect.
void Java_com_zelk_vmtests_ScreenProbe_workArea(zelk::Addr rect) {
  if (rect == 0 || zelk::ptr<zelk::ArrayHeader>(rect)->length < 4) return;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int32_t* to = zelk::ptr<int32_t>(rect + zelk::layout::ARRAY_DATA);
  to[0] = work.left;
  to[1] = work.top;
  to[2] = work.right;
  to[3] = work.bottom;
}

// ScreenProbe.xInput(kind, a, b): through the X server, when the screen is X11: kind 0 presses
// and releases the key of keysym a (the pointer over the work area first), kind 1 taps the
// screen point (a, b). 1 when sent, 0 when the screen is not X11 or the server refused.
int32_t Java_com_zelk_vmtests_ScreenProbe_xInput(int32_t kind, int32_t a, int32_t b) {
  if (std::strcmp(wce::screen().name(), "x11") != 0) return 0;
  if (kind == 0) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return x11Key(static_cast<unsigned long>(static_cast<uint32_t>(a)), (work.left + work.right) / 2,
                  (work.top + work.bottom) / 2) ? 1 : 0;
  }
  if (kind == 1) return x11Tap(a, b) ? 1 : 0;
  return 0;
}

// ScreenProbe.script(text): runs input-script commands as ZELK_INPUT_SCRIPT would; null when
// they ran, else the script's error.
zelk::Addr Java_com_zelk_vmtests_ScreenProbe_script(zelk::Addr text) {
  if (text == 0) return Zelk_NewStringUTF("no script");
  std::string script;
  const uint16_t* chars = zelk::javaStringChars(text);
  for (int32_t i = 0; i < zelk::javaStringLength(text); ++i) script += static_cast<char>(chars[i] & 0x7F);
  std::string error;
  if (wce::runInputScript(script, &error)) return 0;
  return Zelk_NewStringUTF(error.empty() ? "script failed" : error.c_str());
}

// ScreenProbe.formKind(): the kind of Displayable the form window shows (0 for none).
int32_t Java_com_zelk_vmtests_ScreenProbe_formKind() { return nuiForm().shownKind; }

// LcduiProbe.post(op, ints): a native UI event (kind 501) with the opcode and up to eight
// ints, as the form window posts it to the current target; 0 when there is no target or
// queue, or the event did not fit.
int32_t Java_com_zelk_vmtests_LcduiProbe_post(int32_t op, zelk::Addr ints) {
  UpcallQueue* q = nuiEventQueue();
  int32_t target = nuiEventTarget();
  int32_t n = ints == 0 ? 0 : zelk::ptr<zelk::ArrayHeader>(ints)->length;
  if (q == nullptr || target < 0 || n > 8) return 0;
  int32_t v[8] = {};
  const int32_t* data = n == 0 ? nullptr : zelk::ptr<int32_t>(ints + zelk::layout::ARRAY_DATA);
  for (int32_t i = 0; i < n; ++i) v[i] = data[i];
  static const char* const kFormats[] = {"i", "ii", "iii", "iiii", "iiiii", "iiiiii", "iiiiiii",
                                         "iiiiiiii", "iiiiiiiii"};
  return Zelk_postUpcall(q, -1, 501, target, kFormats[n], op, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                         v[7]);
}

// LcduiProbe.postText(op, id, text): a text-changed event as the form window posts it
// ("iisi": opcode, id, the whole text, and a trailing int the decoder does not read).
int32_t Java_com_zelk_vmtests_LcduiProbe_postText(int32_t op, int32_t id, zelk::Addr text) {
  UpcallQueue* q = nuiEventQueue();
  int32_t target = nuiEventTarget();
  if (q == nullptr || target < 0 || text == 0) return 0;
  return Zelk_postUpcall(q, -1, 501, target, "iisi", op, id, zelk::javaStringChars(text),
                         zelk::javaStringLength(text), 0);
}

}  // extern "C"

// ---- LcduiProbe.describe(): the form window's state, read on the UI thread ----

extern "C" {

// LcduiProbe.describe(): what the form window shows, one fact a line (kind, title, soft keys,
// menu, ticker, List rows, TextBox text, Alert text, then each Form item with its value).
zelk::Addr Java_com_zelk_vmtests_LcduiProbe_describe() {
  std::string out = FormDlg_describe();
  return Zelk_NewStringFromUtf8Bytes(reinterpret_cast<const uint8_t*>(out.data()), static_cast<int32_t>(out.size()));
}

}  // extern "C"

// ---- RuntimeErrorTest: every exception kind the runtime makes, raised as natives raise them ----

extern "C" {

// RuntimeErrorTest.raiseKind(int): throws kind k; returns for a number that names no kind.
void Java_com_zelk_vmtests_RuntimeErrorTest_raiseKind(int32_t k) {
  if (k < 0 || k >= static_cast<int32_t>(zelk::RtException::Count)) return;
  zelk::throwKindFromNative(static_cast<zelk::RtException>(k), nullptr);
}

// RuntimeErrorTest.kindCount(): the number of kinds.
int32_t Java_com_zelk_vmtests_RuntimeErrorTest_kindCount() {
  return static_cast<int32_t>(zelk::RtException::Count);
}

}  // extern "C"

// ---- stub natives (StubNativeTest): they read the argument block ----

namespace {

/// Argument word i of the current stub native's block.
uint32_t arg(int i) { return zelk::ptr<uint32_t>(Zelk_nativeArgs)[i]; }

/// The 64-bit value of argument words i (low) and i + 1 (high).
uint64_t arg64(int i) { return arg(i) | (static_cast<uint64_t>(arg(i + 1)) << 32); }

}  // namespace

extern "C" {

int32_t StubTest_weighInts() {
  int32_t sum = 0;
  for (int i = 0; i < 6; ++i) sum += (i + 1) * static_cast<int32_t>(arg(i));
  return sum;
}

int64_t StubTest_mulAdd() {
  return static_cast<int64_t>(arg64(1) * arg64(3) + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(arg(5)))));
}

int32_t StubTest_halfPlus() {
  float f, g;
  uint32_t a = arg(0), b = arg(1);
  std::memcpy(&f, &a, 4);
  std::memcpy(&g, &b, 4);
  float r = f / 2 + g;
  uint32_t bits;
  std::memcpy(&bits, &r, 4);
  return static_cast<int32_t>(bits);
}

int64_t StubTest_scale() {
  double d, by;
  uint64_t a = arg64(0), b = arg64(3);
  std::memcpy(&d, &a, 8);
  std::memcpy(&by, &b, 8);
  double r = d * by;
  uint64_t bits;
  std::memcpy(&bits, &r, 8);
  return static_cast<int64_t>(bits);
}

int32_t StubTest_sumFrom() {
  zelk::Addr array = arg(0);
  int32_t off = static_cast<int32_t>(arg(1));
  if (array == 0) return -1;
  int32_t length = zelk::ptr<zelk::ArrayHeader>(array)->length;
  const int32_t* data = zelk::ptr<int32_t>(array + zelk::layout::ARRAY_DATA);
  int32_t sum = 0;
  for (int32_t i = off; i >= 0 && i < length; ++i) sum += data[i];
  return sum;
}

zelk::Addr StubTest_self() { return arg(0); }

zelk::Addr StubTest_second() { return arg(1); }

int32_t StubTest_failWith() {
  zelk::Addr name = Zelk_LookupInternedName("java.lang.ArithmeticException", 0, -1, 0);
  Zelk_SetPendingException(name, arg(0));
  return 0;
}

zelk::Addr StubTest_churn() {
  int32_t n = static_cast<int32_t>(arg(1));
  for (int32_t i = 0; i < n; ++i) {
    Zelk_NewByteArray(256);
    Zelk_CollectGarbage(1);
  }
  return arg(0);
}

zelk::Addr StubTest_nothing() { return 0; }

}  // extern "C"

// An image's dirty box (the LCDUI layer's; its header clashes with the bridge's here). The
// layer pins kBox, the state with a box, to 2.
struct ImageBuffer;
enum class DirtyState;
DirtyState LCDUI_takeDirtyRect(const ImageBuffer* b, int32_t box[4]);
constexpr int kDirtyBoxState = 2;

extern "C" {

// ---- the 3D API's probe (M3GProbe): hidden fields by name, the glue and the kit directly ----

}  // extern "C"

namespace {

/// The class of the name (slashes), found and initialised.
zelk::Addr probeClass(const char* name) {
  zelk::Addr n = Zelk_LookupInternedName(name, 0, -1, 1);
  return n == 0 ? 0 : Zelk_FindClass(n, 1);
}

/// A field's offset (instance) or address (static) in cls by name and signature.
uint32_t probeField(zelk::Addr cls, const char* name, const char* signature, bool isStatic) {
  uint32_t* mark = zelk::nativeCallStateMark();
  zelk::Addr n = 0, s = 0;
  zelk::pushReferenceEntry(&n);
  zelk::pushReferenceEntry(&s);
  n = Zelk_NewStringUTF(name);
  s = Zelk_NewStringUTF(signature);
  uint32_t at = cls == 0 ? 0
      : static_cast<uint32_t>(Zelk_GetFieldOffset(cls, n, s, isStatic ? zelk::member::kStatic : 0));
  zelk::restoreNativeCallState(mark);
  return at;
}

/// Address of a static field of javax.microedition.m3g.Engine.
uint32_t engineStatic(const char* name, const char* signature) {
  return probeField(probeClass("javax/microedition/m3g/Engine"), name, signature, true);
}

}  // namespace

extern "C" {

int32_t M3GProbe_handle() {
  zelk::Addr o = arg(0);
  return o == 0 ? 0 : static_cast<int32_t>(M3GNative_getHandle(&o, static_cast<int32_t>(arg(1))));
}

int32_t M3GProbe_ii() {
  uint32_t at = probeField(probeClass("javax/microedition/m3g/Object3D"), "ii", "Z", false);
  zelk::Addr o = arg(0);
  return o != 0 && at != 0 && zelk::loadByte(o + at) != 0 ? 1 : 0;
}

zelk::Addr M3GProbe_xot() {
  return zelk::loadWord(engineStatic("XOT", "[Ljavax/microedition/m3g/Object3D;"));
}

int32_t M3GProbe_xotLength() {
  return static_cast<int32_t>(zelk::loadWord(engineStatic("XOTlength", "I")));
}

void M3GProbe_setXot() {
  uint32_t xot = engineStatic("XOT", "[Ljavax/microedition/m3g/Object3D;");
  uint32_t length = engineStatic("XOTlength", "I");
  zelk::storeWord(xot, arg(0));
  zelk::storeWord(length, arg(1));
}

int32_t M3GProbe_cleanPeerTable() { return zelk::loadByte(engineStatic("cleanPeerTable", "Z")); }

void M3GProbe_clearCleanPeerTable() { zelk::storeByte(engineStatic("cleanPeerTable", "Z"), 0); }

int32_t M3GProbe_refCount() {
  int32_t refs = 0;
  M3G_Object3D_getRefCount(arg(0), &refs);
  return refs;
}

void M3GProbe_failAllocation() { M3GPort_testFailAllocation(static_cast<int32_t>(arg(0))); }

int32_t M3GProbe_throwApiError() { return M3GNative_throwApiError(static_cast<int32_t>(arg(0))); }

void M3GProbe_finalizePeer() { M3GNative_finalizePeer(static_cast<int32_t>(arg(1))); }

void M3GProbe_readPlanes() {
  M3GHandle h = arg(0);
  int32_t w = 0, hh = 0;
  M3G_Image2D_getWidth(h, &w);
  M3G_Image2D_getHeight(h, &hh);
  uint16_t* colour = nullptr;
  uint8_t* alpha = nullptr;
  M3G_Image2D_getColorPlane(h, &colour);
  M3G_Image2D_getAlphaPlane(h, &alpha);
  int32_t n = w * hh;
  zelk::Addr c = arg(1), a = arg(2);
  if (c != 0 && colour != nullptr) {
    int32_t k = std::min(n, zelk::ptr<zelk::ArrayHeader>(c)->length);
    std::memcpy(zelk::ptr<uint8_t>(c + zelk::layout::ARRAY_DATA), colour, static_cast<size_t>(k) * 2);
  }
  if (a != 0 && alpha != nullptr) {
    int32_t k = std::min(n, zelk::ptr<zelk::ArrayHeader>(a)->length);
    std::memcpy(zelk::ptr<uint8_t>(a + zelk::layout::ARRAY_DATA), alpha, static_cast<size_t>(k));
  }
}

zelk::Addr M3GProbe_takeDirty() {
  uint32_t at = probeField(probeClass("javax/microedition/lcdui/Image"), "buffer", "[B", false);
  zelk::Addr image = arg(0);
  zelk::Addr buffer = image == 0 || at == 0 ? 0 : zelk::loadWord(image + at);
  if (buffer == 0) return 0;
  int32_t box[4];
  const auto* b = zelk::ptr<ImageBuffer>(buffer + zelk::layout::ARRAY_DATA);
  if (static_cast<int>(LCDUI_takeDirtyRect(b, box)) != kDirtyBoxState) return 0;
  zelk::Addr a = Zelk_NewIntArrayOrNull(4);
  if (a != 0) std::memcpy(zelk::ptr<int32_t>(a + zelk::layout::ARRAY_DATA), box, sizeof box);
  return a;
}

zelk::Addr M3GProbe_wordsOf() {
  uint32_t words[9];
  for (int i = 0; i < 9; i++) words[i] = arg(i);
  zelk::Addr a = Zelk_NewIntArrayOrNull(9);
  if (a != 0) std::memcpy(zelk::ptr<uint32_t>(a + zelk::layout::ARRAY_DATA), words, sizeof words);
  return a;
}

void M3GProbe_retarget() {
  uint32_t at = probeField(probeClass("javax/microedition/lcdui/Graphics"), "destination",
                           "Ljavax/microedition/lcdui/Image;", false);
  zelk::Addr g = arg(0);
  if (g != 0 && at != 0) zelk::storeWord(g + at, arg(1));
}

zelk::Addr M3GProbe_hostFile() {
  char name[256];
  zelk::Addr n = arg(1);
  if (n == 0 || Zelk_GetStringUTF(n, name, sizeof name) < 0) return 0;
  std::string path = std::string(arg(0) == 0 ? ZELK_M3G_MEDIA_DIR : ZELK_M3G_GOLDEN_DIR) + "/" + name;
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.good() && !f.eof()) return 0;
  if (bytes.empty()) return 0;
  zelk::Addr a = Zelk_NewByteArrayOrNull(static_cast<int32_t>(bytes.size()));
  if (a != 0) std::memcpy(zelk::ptr<uint8_t>(a + zelk::layout::ARRAY_DATA), bytes.data(), bytes.size());
  return a;
}

void M3GNative_Image2D_setImage2DPixels();

void M3GProbe_setPixels() { M3GNative_Image2D_setImage2DPixels(); }

void M3GProbe_markScreen() {
  uint32_t at = probeField(probeClass("javax/microedition/lcdui/Graphics"), "screenBehavior", "Z", false);
  zelk::Addr g = arg(0);
  if (g != 0 && at != 0) zelk::storeByte(g + at, 1);
}

}  // extern "C"

// ---- code-page fixtures (CodePageTest): the expectations and the JADs with their host text ----

#if ZELK_CODEPAGE_FIXTURES
extern "C" const uint8_t zelk_codepageExpect[], zelk_codepageExpectEnd[];
extern "C" const uint8_t zelk_codepageJads[], zelk_codepageJadsEnd[];
#endif

namespace {

/// The bytes of code-page fixture which (null and 0 when there is none).
const uint8_t* codepageFixture(int32_t which, int32_t* length) {
#if ZELK_CODEPAGE_FIXTURES
  if (which == 0) {
    *length = static_cast<int32_t>(zelk_codepageExpectEnd - zelk_codepageExpect);
    return zelk_codepageExpect;
  }
  if (which == 1) {
    *length = static_cast<int32_t>(zelk_codepageJadsEnd - zelk_codepageJads);
    return zelk_codepageJads;
  }
#endif
  (void)which;
  *length = 0;
  return nullptr;
}

}  // namespace

extern "C" {

int32_t Java_com_zelk_vmtests_CodePageTest_fixtureLength(int32_t which) {
  int32_t length = 0;
  return codepageFixture(which, &length) == nullptr ? -1 : length;
}

void Java_com_zelk_vmtests_CodePageTest_fixtureCopy(int32_t which, zelk::Addr dst) {
  int32_t length = 0;
  const uint8_t* bytes = codepageFixture(which, &length);
  if (dst == 0) zelk::throwKindFromNative(zelk::RtException::NullPointer, nullptr);
  if (bytes == nullptr || zelk::ptr<zelk::ArrayHeader>(dst)->length != length) {
    zelk::throwKindFromNative(zelk::RtException::ArrayIndexOutOfBounds, nullptr);
  }
  std::memcpy(zelk::ptr<uint8_t>(dst + zelk::layout::ARRAY_DATA), bytes, static_cast<size_t>(length));
}

// LocalizedTest.writeTexts(lines): writes a localized text file of language 0x0409 into the
// data root's \Windows folder and makes it the resource module, in place of the wording file
// the build lays beside the executable; 0 on success. Null lines give the product's wording
// back to the groups that follow.
int32_t Java_com_zelk_vmtests_LocalizedTest_writeTexts(zelk::Addr lines) {
  if (lines == 0) {
    OPL_os_setResourceModule(nullptr);
    return 0;
  }
  int32_t size = Zelk_GetStringUTF(lines, nullptr, 0);
  std::vector<char> text(static_cast<size_t>(size > 0 ? size : 1));
  if (Zelk_GetStringUTF(lines, text.data(), size) < 0) return -1;
  std::string folder, file;
  if (!wce::mapDevicePath(std::string("\\Windows"), &folder) ||
      !wce::mapDevicePath(std::string("\\Windows\\zelk-localizedtest.0409.mui"), &file)) {
    return -1;
  }
  mkdir(folder.c_str(), 0755);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text.data();
  out.close();
  if (!out.good()) return -1;
  HMODULE module = LoadLibraryW(u"zelk-localizedtest.0409.mui");
  if (module == nullptr) return -1;
  OPL_os_setResourceModule(module);
  return 0;
}

// LocalizedTest.swapInstance(o): puts o in LocalizedStrings' instance field and returns what
// was there, so that a test can ask for texts before any instance exists.
zelk::Addr Java_com_zelk_vmtests_LocalizedTest_swapInstance(zelk::Addr o) {
  zelk::Addr field = zelk::staticFieldOf("com.zelk.system.LocalizedStrings", "instance");
  if (field == 0) return 0;
  zelk::Addr old = *zelk::ptr<zelk::Addr>(field);
  *zelk::ptr<zelk::Addr>(field) = o;
  return old;
}

// ---- the native posting entries (EventPostTest) ----

// EventPostTest.postAll(): one post through each entry; the number queued.
int32_t Java_com_zelk_vmtests_EventPostTest_postAll() {
  int32_t queued = Zelk_PostKeyPressed(-5) + Zelk_PostKeyReleased(49) + Zelk_PostPointerPressed(1, 10, 20) +
                   Zelk_PostPointerReleased(0, 239, 300) + Zelk_PostPointerDragged(3, 4) +
                   Zelk_PostTaskEvent(2, 1, 0x12345) + Zelk_PostSystemEvent(12, -8) +
                   Zelk_PostEvent(nullptr, 0x69) + Zelk_PostEventToMainQueue(0x2069);
  // Neither of these is queued: type 9 is not a further event, and -1 never is a word.
  Zelk_PostSystemEvent(9, 1);
  Zelk_PostSystemEvent(15, -1);
  return queued;
}

}  // extern "C"

namespace {
std::vector<std::thread> gKeyPosters;
}

extern "C" {

// EventPostTest.startKeyPosters(n): three OS threads each post n key presses with the code
// (sequence << 2) | thread, re-posting only what the full ring refused.
void Java_com_zelk_vmtests_EventPostTest_startKeyPosters(int32_t perThread) {
  for (int32_t p = 0; p < 3; ++p) {
    gKeyPosters.emplace_back([p, perThread] {
      for (int32_t i = 0; i < perThread; ++i) {
        while (Zelk_PostKeyPressed((i << 2) | p) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
}

// EventPostTest.joinKeyPosters(): waits for the posting threads.
void Java_com_zelk_vmtests_EventPostTest_joinKeyPosters() {
  for (std::thread& t : gKeyPosters) t.join();
  gKeyPosters.clear();
}

}  // extern "C"

// FileConnectionTest.injectCard(added, path): a storage card inserted or removed as the input
// script's card-add and card-remove do it (the card set changes, the main window is told).
extern "C" void Java_com_zelk_vmtests_FileConnectionTest_injectCard(int32_t added, zelk::Addr path) {
  if (path == 0) return;
  std::u16string text(reinterpret_cast<const char16_t*>(zelk::javaStringChars(path)),
                      static_cast<size_t>(zelk::javaStringLength(path)));
  wce::injectStorageCard(added != 0, text);
}

// PimDeviceTest: the PIM port's live connections, held (name, mode) entries of a list type
// and waiting openers, which the in-VM checks compare before and after their opens.
extern "C" int32_t Java_com_zelk_vmtests_PimDeviceTest_connections() { return pim::connectionCount(); }
extern "C" int32_t Java_com_zelk_vmtests_PimDeviceTest_heldEntries(int32_t type) { return pim::heldEntries(type); }
extern "C" int32_t Java_com_zelk_vmtests_PimDeviceTest_waitingOpeners() { return pim::waitingOpeners(); }
