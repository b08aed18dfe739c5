// Helpers of the native UI tests (see nui_testkit.h).
#include "nui_testkit.h"

#include <algorithm>
#include <cstdlib>

#include "../../../base/src/bridge/tests/fake_java.h"
#include "nativeui_events.h"
#include "nativeui_host.h"
#include "peer_natives.h"
#include "wce/screen.h"
#include "zelk_upcall.h"

namespace nuitest {
namespace {

// Plays the Java side and the host for the native UI, so its tests run without a VM or a display.
// Free functions over Obj records and the globals gWorld, gSeen, gClock and gTimers fill the two
// port tables that NuiTest::SetUp installs, and World builds and owns the objects they read. SetUp
// has to point gWorld at the fixture's World before native code asks for a static field or a new
// string. A test then calls the natives and reads the outcome back through events, nudges, timers
// or surfaceRows.
struct HeadlessScreen {
  HeadlessScreen() {
    // Runs while gHeadless is initialised, ahead of the fixtures, so the screen settings are in
    // place before a window is created. The last argument overwrites values inherited from the
    // environment.
    setenv("ZELK_SCREEN", "headless", 1);
    setenv("ZELK_SCREEN_SIZE", "240x320", 1);
  }
} gHeadless;

// Borrowed from the running fixture and null between tests, so staticInt, staticRef and newString
// work only from SetUp to TearDown.
World* gWorld = nullptr;
FakeJava* gFake = nullptr;
std::vector<Seen> gSeen;
int64_t gClock = 1000000;
std::vector<std::pair<int64_t, int64_t>> gTimers;

Obj* asObj(NuiRef r) { return static_cast<Obj*>(r); }

// A field the test never set reads as 0, the default of a Java int. Using find instead of
// operator[] keeps a read from adding an entry.
int32_t intField(NuiRef o, NuiField f) {
  auto& m = asObj(o)->ints;
  auto it = m.find(f);
  return it == m.end() ? 0 : it->second;
}
NuiRef refField(NuiRef o, NuiField f) {
  auto& m = asObj(o)->refs;
  auto it = m.find(f);
  return it == m.end() ? nullptr : it->second;
}
int32_t staticInt(NuiStatic s) {
  auto it = gWorld->staticInts.find(s);
  return it == gWorld->staticInts.end() ? 0 : it->second;
}
NuiRef staticRef(NuiStatic s) {
  auto it = gWorld->staticRefs.find(s);
  return it == gWorld->staticRefs.end() ? nullptr : it->second;
}
// An object with neither array flag set is measured as an Object[].
int32_t arrayLength(NuiRef a) {
  if (!a) return 0;
  Obj* o = asObj(a);
  if (o->isCharArray) return static_cast<int32_t>(o->text.size());
  return static_cast<int32_t>(o->isBoolArray ? o->bools.size() : o->elements.size());
}
// An index out of range throws from at(); a negative one becomes a huge size_t and throws too.
NuiRef arrayRef(NuiRef a, int32_t i) { return asObj(a)->elements.at(static_cast<size_t>(i)); }
int32_t arrayBool(NuiRef a, int32_t i) { return asObj(a)->bools.at(static_cast<size_t>(i)); }
int32_t stringLength(NuiRef s) { return s ? static_cast<int32_t>(asObj(s)->text.size()) : 0; }
// Points into the object's own text, so the pointer holds only until that text changes or the
// World is destroyed.
const uint16_t* stringChars(NuiRef s) { return reinterpret_cast<const uint16_t*>(asObj(s)->text.data()); }
// Lends the object's own buffer, not a copy. The second value is the bytes of one row at two per
// pixel, so a width of 240 gives 480.
bool imagePixels(NuiRef image, NuiPixels* out) {
  Obj* o = asObj(image);
  if (o->pixels.empty()) return false;
  *out = NuiPixels{o->pixels.data(), o->width * 2, o->width, o->height};
  return true;
}
int32_t takeDrawnBox(NuiRef image, int32_t box[4]) {
  Obj* o = asObj(image);
  int32_t state = o->drawnState;
  // Taking the box resets the state to 0, so a second take reports nothing drawn. An untracked
  // image stays at -1 and leaves box as it was.
  if (state > 0) {
    std::copy(o->drawnBox, o->drawnBox + 4, box);
    o->drawnState = 0;
  }
  return state;
}
// The fake's parts: those the test set, else the box as one.
int32_t takeDrawnParts(NuiRef image, int32_t box[4], NuiParts* parts) {
  Obj* o = asObj(image);
  *parts = o->drawnParts;
  // Cleared on each take, whatever the state, so parts set by a test serve one take only.
  o->drawnParts = NuiParts{};
  // Has to come before the checks below, which need its state and the box it fills. With box 2, 3,
  // 10, 12 and no parts set, the result is one part with those same four numbers.
  int32_t state = takeDrawnBox(image, box);
  if (state == 0) *parts = NuiParts{};
  if (state > 0 && parts->count == 0) *parts = NuiParts{1, {{box[0], box[1], box[2], box[3]}}};
  return state;
}
// The frame held for the window, in its Image (the fake keeps nothing aside: the tests draw
// on the Image's pixels only through their own hands).
NuiRef gHeldImage = nullptr;
int32_t gHeldBox[4] = {0, 0, 0, 0};
void holdFrame(NuiRef image, const int32_t box[4]) {
  gHeldImage = image;
  std::copy(box, box + 4, gHeldBox);
}
// Looks the pixels up at the time of the call, so changes made to the Image after holdFrame show
// in the held frame.
bool heldFrame(NuiPixels* out, int32_t box[4]) {
  if (!gHeldImage || !imagePixels(gHeldImage, out)) return false;
  std::copy(gHeldBox, gHeldBox + 4, box);
  return true;
}
void dropHeldFrame() { gHeldImage = nullptr; }
void giveBackDrawnBox(NuiRef image, const int32_t box[4]) {
  Obj* o = asObj(image);
  if (o->drawnState < 0) return;
  if (o->drawnState == 0) {
    std::copy(box, box + 4, o->drawnBox);
  } else {
    // Joins the two boxes by their corners: giving back 0, 0, 4, 4 after new drawing in 2, 2, 8, 8
    // leaves 0, 0, 8, 8.
    o->drawnBox[0] = std::min(o->drawnBox[0], box[0]);
    o->drawnBox[1] = std::min(o->drawnBox[1], box[1]);
    o->drawnBox[2] = std::max(o->drawnBox[2], box[2]);
    o->drawnBox[3] = std::max(o->drawnBox[3], box[3]);
  }
  o->drawnState = 1;
}
NuiRef newString(const uint16_t* chars, int32_t n) {
  return gWorld->str(std::u16string(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n)));
}

int32_t writeChars(NuiRef a, const uint16_t* chars, int32_t n) {
  Obj* o = asObj(a);
  // The array keeps its length: five characters written to a char[3] store three and return 3.
  int32_t copied = std::min(n, static_cast<int32_t>(o->text.size()));
  for (int32_t i = 0; i < copied; ++i) o->text[static_cast<size_t>(i)] = static_cast<char16_t>(chars[i]);
  return copied;
}

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Paint, creation and destruction messages stay out of the record, but they still reach
  // DefWindowProcW below.
  if (message != WM_PAINT && message != WM_CREATE && message != WM_NCDESTROY) {
    gSeen.push_back(Seen{message, wParam, lParam});
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND gMain = nullptr;
HWND hostMain() { return gMain; }
int64_t hostClock() { return gClock; }
// Starts no timer; the request is only recorded for the test to inspect.
void hostTimer(int64_t now, int64_t deadline) { gTimers.emplace_back(now, deadline); }
int32_t hostKeys(int vk, LPARAM) {
  if (vk >= '0' && vk <= '9') return vk;
  // Letter key codes equal upper-case ASCII, so adding 32 gives lower case: 65 for A becomes 97
  // for a.
  if (vk >= 'A' && vk <= 'Z') return vk + 32;
  if (vk == VK_F1) return -6;
  if (vk == VK_F2) return -7;
  return 0;
}
const char* hostKeyName(int32_t key) { return key == -1 ? "UP" : nullptr; }

}  // namespace

// --- World ---

Obj* World::make() {
  // Each Obj has its own allocation, so raw pointers kept in refs and elements stay valid when
  // this vector grows. They die with the World.
  objects_.push_back(std::make_unique<Obj>());
  return objects_.back().get();
}

Obj* World::str(const std::u16string& s) {
  Obj* o = make();
  o->isString = true;
  o->text = s;
  return o;
}

Obj* World::peer(int32_t id) {
  Obj* o = make();
  o->ints[NuiField::kPeerId] = id;
  return o;
}

Obj* World::command(const std::u16string& label, int32_t type, int32_t priority, int32_t id) {
  Obj* c = make();
  c->refs[NuiField::kCommandLabel] = str(label);
  c->refs[NuiField::kCommandLongLabel] = str(label);
  c->ints[NuiField::kCommandType] = type;
  c->ints[NuiField::kCommandPriority] = priority;
  c->refs[NuiField::kCommandPeer] = peer(id);
  return c;
}

Obj* World::commandList(const std::vector<Obj*>& commands) {
  Obj* list = make();
  Obj* array = make();
  array->elements = commands;
  array->elements.resize(commands.size() + 3, nullptr);  // spare capacity as a Java list keeps it
  // The count comes from commands, not from the padded array: two commands give five slots and a
  // count of 2, so a reader going by array length would meet nulls.
  list->ints[NuiField::kCommandListCount] = static_cast<int32_t>(commands.size());
  list->refs[NuiField::kCommandListElements] = array;
  return list;
}

Obj* World::vector(const std::vector<Obj*>& elements) {
  Obj* v = make();
  Obj* array = make();
  array->elements = elements;
  v->ints[NuiField::kVectorCount] = static_cast<int32_t>(elements.size());
  v->refs[NuiField::kVectorElements] = array;
  return v;
}

Obj* World::bools(const std::vector<int32_t>& flags) {
  Obj* a = make();
  a->isBoolArray = true;
  a->bools = flags;
  return a;
}

Obj* World::chars(int32_t length) {
  Obj* a = make();
  a->isCharArray = true;
  a->text.assign(static_cast<size_t>(length), u'\0');
  return a;
}

Obj* World::image(int32_t w, int32_t h, uint16_t colour) {
  Obj* i = make();
  i->width = w;
  i->height = h;
  i->pixels.assign(static_cast<size_t>(w) * h, colour);
  return i;
}

Obj* World::graphics(Obj* target) {
  Obj* g = make();
  g->refs[NuiField::kGraphicsTarget] = target;
  return g;
}

Obj* World::choice(int32_t type, const std::vector<std::u16string>& texts) {
  Obj* c = make();
  Obj* model = make();
  model->ints[NuiField::kChoiceType] = type;
  std::vector<Obj*> strings;
  for (const auto& t : texts) strings.push_back(str(t));
  model->refs[NuiField::kChoiceStrings] = vector(strings);
  // Stays empty even when there are texts, so the two vectors of the model can differ in length.
  model->refs[NuiField::kChoiceImages] = vector({});
  c->refs[NuiField::kChoiceModel] = model;
  return c;
}

// --- NuiTest ---

std::vector<Seen>& NuiTest::mainSeen() { return gSeen; }
int64_t& NuiTest::clockMs() { return gClock; }
std::vector<std::pair<int64_t, int64_t>>& NuiTest::timers() { return gTimers; }

void NuiTest::SetUp() {
  gWorld = &world;
  gSeen.clear();
  gTimers.clear();
  gClock = 1000000;
  gHeldImage = nullptr;
  gFake = &FakeJava::install();
  // Filled by position, so the functions must keep the order of NuiJavaPort's members. Some share
  // a signature, such as arrayLength and stringLength, and a swap of those would still compile.
  static const NuiJavaPort port{intField, refField, staticInt, staticRef, arrayLength, arrayRef, arrayBool,
                                stringLength, stringChars, imagePixels, newString, writeChars,
                                takeDrawnBox, giveBackDrawnBox, holdFrame, heldFrame, dropHeldFrame,
                                takeDrawnParts};
  NativeUi_setJavaPort(&port);
  wce::useVirtualClock(true);
  WNDCLASSW wc{};
  wc.lpfnWndProc = mainProc;
  wc.lpszClassName = u"NuiTestMain";
  RegisterClassW(&wc);
  mainWindow = CreateWindowW(u"NuiTestMain", u"main", WS_OVERLAPPED, 0, 0, 240, 268, nullptr, nullptr, nullptr, nullptr);
  // hostMain hands this out, so it is set before the host port is installed.
  gMain = mainWindow;
  NuiHostPort host{};
  host.mainWindow = hostMain;
  host.currentTimeMillis = hostClock;
  host.scheduleTimer = hostTimer;
  host.translateVirtualKey = hostKeys;
  host.keyName = hostKeyName;
  NativeUi_setHostPort(&host);
  ASSERT_EQ(NativeUi_openEventQueue(), 1);
  // The 7 is the subtype that events() expects on each delivery.
  NativeUi_setEventTarget(nullptr, 7);
  // Ids and blit times live outside the fixture; without these resets they would carry over from
  // the test before.
  nuiResetPeerState();
  FormDlg_resetBlitClock();
  ASSERT_NE(FormDlg_createWindow(nullptr), nullptr);
  // Creating the windows can leave messages and events behind. They are drained here so that a
  // test sees only what it causes itself.
  pump();
  events();
  gSeen.clear();
}

void NuiTest::TearDown() {
  // Hiding and pumping come first, while the main window, event queue and host port are still
  // there to serve what the hide sets off.
  FormDlg_hide();
  pump();
  NativeUi_clearEventTarget(nullptr);
  NativeUi_closeEventQueue();
  if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);
  gMain = nullptr;
  pump();
  NativeUi_setHostPort(nullptr);
  Zelk_setVmPort(nullptr);
  wce::useVirtualClock(false);
  gWorld = nullptr;
}

std::vector<std::string> NuiTest::events() {
  gFake->delivered.clear();
  while (Zelk_upcallsPending()) {
    // Stops when a dispatch reports failure, since the queue might then stay pending and the loop
    // would not end.
    if (!Zelk_dispatchUpcalls()) break;
  }
  std::vector<std::string> out;
  // Checks the parts common to all events here, so that tests compare only the argument strings.
  for (const Delivered& d : gFake->delivered) {
    EXPECT_EQ(d.kind, 501);
    EXPECT_EQ(d.target, -1);
    EXPECT_EQ(d.subtype, 7) << "the subtype carries the event target";
    out.push_back(d.args);
  }
  gFake->delivered.clear();
  return out;
}

void NuiTest::pump() { wce::pumpUntilIdle(); }

int NuiTest::nudges() {
  int n = 0;
  std::vector<Seen> rest;
  for (const Seen& s : gSeen) {
    // A nudge is a Return key press with lParam 0. Other messages go back into gSeen in their old
    // order.
    if (s.message == WM_KEYDOWN && s.wParam == VK_RETURN && s.lParam == 0) ++n;
    else rest.push_back(s);
  }
  gSeen = rest;
  return n;
}

void NuiTest::advance(DWORD ms) {
  // The host port reads gClock and the windowing layer its own virtual clock, so both move by the
  // same amount. Nothing is dispatched here; that takes a pump.
  gClock += ms;
  wce::advanceClock(ms);
}

std::string surfaceRows(HWND top, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more) {
  std::string out;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      wce::Surface surface = wce::windowSurface(top);
      // Points beyond the right or bottom edge of the surface count as RGB(1, 2, 3) and print as
      // '?' unless that colour is listed.
      COLORREF c = (x < surface.width && y < surface.height) ? wce::gui::fromRgb565(surface.pixels[y * surface.stride + x])
                                                             : RGB(1, 2, 3);
      char ch = '?';
      if (c == RGB(255, 255, 255)) ch = '.';
      else if (c == RGB(0, 0, 0)) ch = '#';
      // Runs after the defaults, so a listed letter replaces '.' or '#', and the last of two
      // entries for one colour wins.
      for (auto& [colour, letter] : more) {
        if (c == colour) ch = letter;
      }
      out.push_back(ch);
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace nuitest
