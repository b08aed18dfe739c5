// The display and input port: colour conversions, image surfaces in the platform heap, the
// tables between game actions and key codes, and the display parameters.
#include "displayPort.h"

#include <cstdlib>

#include "defaultLCDUI.h"

int32_t g_displayDepth = 8;
int32_t g_displayFlag4 = 1;

namespace {
int32_t g_screenWidth = 240;
int32_t g_screenHeight = 320;
DisplayPlatform g_platform{};
// The depth of the main window's surfaces (RGB565).
constexpr int32_t kWindowDepth = 16;

// One row of the table between key codes, game actions and names.
struct KeyEntry {
  int32_t key;
  int32_t action;    // game action, 0 for none
  const char* name;
};

// Every valid key code of the system.
constexpr KeyEntry kKeys[] = {
    {-1, 1, "UP"},     {-2, 6, "DOWN"},    {-3, 2, "LEFT"},   {-4, 5, "RIGHT"},
    {-5, 8, "SELECT"}, {-6, 0, "SOFT1"},   {-7, 0, "SOFT2"},  {-8, 0, "CLEAR"},
    {-10, 0, "SEND"},  {-11, 0, "END"},    {-12, 0, "POWER"}, {'0', 0, "0"},
    {'1', 9, "1"},     {'2', 1, "2"},      {'3', 10, "3"},    {'4', 2, "4"},
    {'5', 8, "5"},     {'6', 5, "6"},      {'7', 11, "7"},    {'8', 6, "8"},
    {'9', 12, "9"},    {'*', 0, "*"},      {'#', 0, "#"},
};

// Game actions and extended event codes to key codes.
constexpr int32_t kActionKeys[][2] = {
    {1, -1},   {100, -1}, {6, -2},   {101, -2}, {2, -3},   {102, -3}, {5, -4},
    {103, -4}, {8, -5},   {104, -5}, {9, '1'},  {10, '3'}, {11, '7'}, {12, '9'},
    {105, -6}, {106, -7}, {107, -11}, {108, -8},
};

// Finds the table row of a key code.
const KeyEntry* findKey(int32_t key) {
  for (const KeyEntry& e : kKeys) {
    if (e.key == key) return &e;
  }
  return nullptr;
}
}  // namespace

uint16_t OPL_ui_rgb888To565(uint32_t colour) {
  return static_cast<uint16_t>((colour >> 8 & 0xF800) | (colour >> 5 & 0x07E0) |
                               (colour >> 3 & 0x001F));
}

uint32_t OPL_ui_rgb565To888(uint32_t pixel) {
  return (pixel >> 11 & 0x1F) << 19 | (pixel >> 5 & 0x3F) << 10 | (pixel & 0x1F) << 3;
}

void OPL_ui_createSurfaceBitmap(ImageBuffer* b) {
  b->stride = static_cast<uint16_t>((b->width * 2 + 3) & ~3);
  size_t bytes = static_cast<size_t>(b->stride) * b->height;
  void* p = calloc(bytes ? bytes : 1, 1);
  b->pixels = static_cast<uint16_t*>(p);
  b->bitmap = reinterpret_cast<uintptr_t>(p);
  // Memory given again: whatever was known about pixels at this address is void.
  LCDUI_forgetDirty(b->pixels);
  LCDUI_forgetHeldFrame(b->pixels);
}

void OPL_ui_deleteSurfaceBitmap(ImageBuffer* b) {
  LCDUI_forgetDirty(b->pixels);
  LCDUI_forgetHeldFrame(b->pixels);
  free(reinterpret_cast<void*>(b->bitmap));
  b->bitmap = 0;
  b->pixels = nullptr;
}

int32_t OPL_ui_gameActionToKeyCode(int32_t action) {
  for (const auto& e : kActionKeys) {
    if (e[0] == action) return e[1];
  }
  return 0;
}

int32_t OPL_ui_keyCodeToGameAction(int32_t key) {
  const KeyEntry* e = findKey(key);
  return e ? e->action : -1;
}

const char* OPL_ui_getKeyName(int32_t key) {
  const KeyEntry* e = findKey(key);
  return e ? e->name : nullptr;
}

void OPL_ui_setDisplayPlatform(const DisplayPlatform* platform) {
  g_platform = platform ? *platform : DisplayPlatform{};
}

void OPL_ui_setScreenSize(int32_t width, int32_t height) {
  g_screenWidth = width;
  g_screenHeight = height;
}

void OPL_ui_mainWindowCreated() { g_displayDepth = kWindowDepth; }

void OPL_ui_requestRotation(int32_t index) {
  if (index >= 0 && index <= 3 && g_platform.rotate) g_platform.rotate(index);
}

void OPL_ui_getDisplayInfo(int32_t* width, int32_t* height, int32_t* fullWidth,
                           int32_t* fullHeight, int32_t* colours, int32_t* depth,
                           int32_t* flags) {
  int32_t w = g_screenWidth, h = g_screenHeight;
  if (g_platform.screenSize) g_platform.screenSize(&w, &h);
  if (g_platform.announceScreenSize) g_platform.announceScreenSize(w, h);
  int32_t bar = w >= 321 ? 52 : 26;
  *width = w;
  *fullWidth = w;
  *fullHeight = h;
  *height = h - 2 * bar;
  *colours = 0xFFFFFF;
  *depth = g_displayDepth;
  *flags = (g_displayDepth >= 8 ? 1 : 0) | 2 | 4 | 8 | (g_displayFlag4 ? 16 : 0);
}
