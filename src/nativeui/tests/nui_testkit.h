// Helpers of the native UI tests: fake Java objects behind the Java seam, a recording main
// window, a headless screen on the virtual clock, and the native UI events read back through
// the upcall queue's own reader.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formdlg.h"
#include "nativeui_java.h"
#include "wce/gdi.h"

namespace nuitest {

// One fake Java object: fields by name, a String's characters, an array's elements, an
// Image's pixels.
struct Obj {
  std::map<NuiField, int32_t> ints;
  std::map<NuiField, Obj*> refs;
  bool isString = false;
  std::u16string text;
  std::vector<Obj*> elements;  // Object[]
  std::vector<int32_t> bools;  // boolean[]
  bool isBoolArray = false;
  bool isCharArray = false;  // char[]: its characters in text
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  // An Image's drawing for the screen as takeDrawnBox reports it: -1 not tracked, 0 nothing
  // drawn, 1 drawnBox (inclusive; emptied when taken).
  int32_t drawnState = -1;
  int32_t drawnBox[4] = {0, 0, 0, 0};
  NuiParts drawnParts{};  // the places drawn within drawnBox the next take reports (none: the box)
};

class World {
 public:
  Obj* make();
  Obj* str(const std::u16string& s);
  Obj* peer(int32_t id);
  // A Command with its peer id.
  Obj* command(const std::u16string& label, int32_t type, int32_t priority, int32_t id);
  Obj* commandList(const std::vector<Obj*>& commands);
  Obj* vector(const std::vector<Obj*>& elements);
  Obj* bools(const std::vector<int32_t>& flags);
  Obj* chars(int32_t length);  // a char[] of length NULs
  // An Image of solid colour (RGB565).
  Obj* image(int32_t w, int32_t h, uint16_t colour);
  Obj* graphics(Obj* target);
  // A List or ChoiceGroup of the type with element texts.
  Obj* choice(int32_t type, const std::vector<std::u16string>& texts);
  std::map<NuiStatic, int32_t> staticInts;
  std::map<NuiStatic, Obj*> staticRefs;

 private:
  std::vector<std::unique_ptr<Obj>> objects_;
};

// The messages the recording main window saw.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A test with the form window on the calling thread, a recording main window, fake Java
// objects, a native UI event queue with target 7 and the virtual clock.
class NuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Native UI events posted so far, as the upcall reader delivers them ("{[20],[0],...}").
  std::vector<std::string> events();
  // Dispatches what waits on this thread.
  void pump();
  // Select nudges the main window got (and forgets them).
  int nudges();
  // Moves the virtual clock (and the blit clock of the host port).
  void advance(DWORD ms);
  HWND form() const { return g_formWnd; }

  World world;
  HWND mainWindow = nullptr;
  static std::vector<Seen>& mainSeen();
  static int64_t& clockMs();
  static std::vector<std::pair<int64_t, int64_t>>& timers();
};

// Renders an RGB565 window region as text: '.' white, '#' black, letters for listed colours.
std::string surfaceRows(HWND top, const RECT& r, const std::vector<std::pair<COLORREF, char>>& more = {});

}  // namespace nuitest
