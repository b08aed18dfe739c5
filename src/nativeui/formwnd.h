// The form window's inner parts shared by its sources: the message record, image snapshots,
// the NativeItem base of every item window, the ItemManager and the FormWnd state. UI thread
// only, except where a comment says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "formdlg.h"
#include "nativeui_java.h"
#include "wce/gdi.h"
#include "wce/winmgr.h"

// The record of a WM_FORM_* message: an operation, four ints and two references, on the
// caller's stack for the duration of the send.
// The op of a WM_FORM_BLIT record that reads the window back into the Image (FormDlg_readBack)
// instead of copying the Image to the window (0).
constexpr int32_t kNuiBlitReadBack = 1;

struct NuiRecord {
  int32_t op = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  NuiRef ref = nullptr, ref2 = nullptr;
  // A blit's rectangle holds only what was drawn on the Image since its last copy: the window
  // copies all of the Image instead unless it shows that copy.
  bool drawnOnly = false;
  // Of a drawnOnly blit: the places drawn within the rectangle, copied instead of all of it.
  const NuiParts* parts = nullptr;
  // A blit of these pixels (a frame kept for the window) instead of ref's.
  const NuiPixels* pixels = nullptr;
  std::u16string* text = nullptr;  // a reply's text, for the queries that read one
};

// A native copy of an Image's pixels, shared by whoever shows it; it never refers back to
// the Java heap, so the collector may move or free the Image at will.
struct NuiSurface {
  HBITMAP bitmap = nullptr;
  int32_t width = 0, height = 0;
  ~NuiSurface();
};
using NuiSurfaceRef = std::shared_ptr<NuiSurface>;
// Copies an Image (during a message from Java); null for null or an Image without pixels.
NuiSurfaceRef nuiSnapshot(NuiRef image);
// A top-down RGB565 DIB section holding w x h pixels copied from src (rows `stride` bytes
// apart); null when the window system refuses it.
HBITMAP nuiRgb565Section(const uint8_t* src, int32_t stride, int32_t w, int32_t h);
// Copies the rectangle (x, y, w, h) of a surface to (dx, dy) of a DC, clipped to both.
void nuiDrawSurface(HDC dc, const NuiSurface& s, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t w, int32_t h);

class ItemManager;

// A child window's rectangle in its parent's client coordinates.
RECT nuiChildRect(HWND child);

// The part every native item window shares. Its handle (index and generation) is its id in Java.
class NativeItem {
 public:
  explicit NativeItem(int32_t kind) : kind(kind) {}
  virtual ~NativeItem();
  // Pushes the control's value to Java; 1 when done.
  virtual int32_t commitValue() { return 1; }
  virtual HWND getHwnd() const { return hwnd; }
  virtual void clearCommands() { commands.clear(); }
  // Handles a message before the control's own procedure; true when done (*result set).
  virtual bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return false; }
  // Creates the window as a child of `parent` and hooks its procedure.
  bool createWindow(HWND parent, LPCWSTR className, DWORD style, DWORD exStyle, int x, int y, int w, int h);
  // Calls the control's own procedure.
  LRESULT base(UINT message, WPARAM wParam, LPARAM lParam);
  // The window rectangle in the parent's client coordinates.
  RECT rectInParent() const;

  const int32_t kind;
  int32_t handle = 0;
  HWND hwnd = nullptr;
  WNDPROC baseProc = nullptr;
  bool formItem = false;   // focus, traversal and Return of a Form item
  bool focused = false;
  int32_t defaultCommand = 0;
  std::u16string label;
  std::vector<CommandEntry> commands;
  int32_t layout = 0;
};

constexpr int32_t kLayoutNoMargins = 0x100000;
constexpr int32_t kLayoutFill = 0x200000;
constexpr int32_t kPoolLimit = 15;

class ItemManager {
 public:
  explicit ItemManager(HWND form);
  ~ItemManager();
  // WM_FORM_CREATE_PEER: the new item's handle, 0 for an unknown kind or no room.
  int32_t create(int32_t kind, NuiRef object);
  // A string or image item of a shown Alert: made without a Java object (an Alert has none
  // of the item fields), its text or image set by the caller.
  int32_t createAlertPart(int32_t kind);
  // The live item of a handle; null for 0, stale or unknown handles.
  NativeItem* find(int32_t handle) const;
  // The item of a kind; null when the handle is stale or of another kind.
  template <class T>
  T* findAs(int32_t handle, int32_t kind) const {
    NativeItem* i = find(handle);
    return i && i->kind == kind ? static_cast<T*>(i) : nullptr;
  }
  NativeItem* fromWindow(HWND hwnd) const;
  // Registers an item made outside create (the ticker, labels, popup lists); its handle.
  int32_t adopt(std::unique_ptr<NativeItem> item);
  // Inserts a shown item at a display position.
  void insertShown(size_t index, int32_t handle);
  // WM_FORM_ITEMS_CHANGED.
  void itemsChanged(int32_t item, int32_t index, int32_t count);
  // WM_FORM_SET_LABEL.
  void setLabel(int32_t item, const std::u16string& text);
  void layoutFrom(size_t k);
  void layoutFromItem(int32_t handle);
  // Releases one item for good (window destroyed, handle refused from now on).
  void release(int32_t handle);
  // Returns an item to its pool, or releases it when the pool is full or it has none.
  void pool(int32_t handle);
  // Everything: items, labels, pools.
  void releaseAll();
  // The item width from the form's client width.
  void updateItemWidth();
  // After the form window changed size (a rotation): the item width follows, the items
  // made at the old width take the new one, lists widen their rows, every item is laid out
  // again and repaints.
  void fitToWindow();
  // Moves the focus to `next` as a traversal in `direction` (6 down, 1 up).
  void focusByTraversal(HWND next, int32_t direction);
  // Scrolls the form's children by d (limited to the range).
  void scrollBy(int32_t d);
  void onVScroll(WPARAM wParam);
  void scrollIntoView(NativeItem* item);
  void updateScrollRange();
  // Up/down traversal of a Form item; true when the key was used.
  bool traverse(NativeItem* item, bool down);
  // The client rectangle of the form window.
  RECT client() const;
  // Items waiting for deletion until no message of theirs is in progress.
  void collectGarbage();
  size_t poolSize(int which) const { return pools_[which].size(); }
  const std::vector<int32_t>& shown() const { return items_; }
  int32_t labelOf(int32_t handle) const;

  int32_t itemWidth = 0;
  int32_t focusItem = 0;
  // The direction of the traversal moving the focus right now (6 down, 1 up, 0 none): an item
  // entered by traversal learns from where; one given the focus otherwise (its screen shown
  // again, a tap) was not traversed into.
  int32_t traversing = 0;
  HWND form;

 private:
  struct Slot {
    std::unique_ptr<NativeItem> item;
    uint32_t generation = 1;
  };
  int32_t allocate(std::unique_ptr<NativeItem> item);
  int poolOf(const NativeItem* item) const;
  std::unique_ptr<NativeItem> takeFromPool(int which);
  NativeItem* make(int32_t kind, NuiRef object);
  void placeWindow(HWND w, int32_t layout, int32_t* y, HWND* after);

  std::vector<Slot> slots_;
  std::vector<int32_t> items_;
  std::map<int32_t, int32_t> labels_;  // item handle -> label item handle
  std::array<std::vector<int32_t>, 6> pools_;
  std::vector<std::unique_ptr<NativeItem>> graveyard_;
};

// The form window's state (one for the process).
struct FormWnd {
  HWND hwnd = nullptr;
  std::unique_ptr<CommandManager> commandManager;
  std::vector<CommandEntry> commands;  // the shown Displayable's
  std::unique_ptr<ItemManager> itemManager;
  int32_t shownKind = 0;
  int32_t ticker = 0, list = 0, textBox = 0, alertImage = 0, alertText = 0, alertGauge = 0;
  HWND savedFocus = nullptr;
  bool fullScreen = false;
  int32_t screenWidth = 240, screenHeight = 320;
  int32_t barHeight = 26, secondBarHeight = 26;
  HDC memoryDc = nullptr;
  // The section every Canvas copy goes through, selected into memoryDc: as large as the area
  // below the ticker, in the image's coordinates; made again when that size changes.
  HBITMAP canvasSection = nullptr;
  uint8_t* canvasBits = nullptr;
  int32_t canvasWidth = 0, canvasHeight = 0;
  DWORD lastDrag = 0;
  bool dragPosted = false;
  int32_t pendingKey = 0;
  std::vector<std::pair<uint16_t, uint16_t>> pendingChars;  // (virtual key, character)
  HWND popupDialog = nullptr;       // the popup choice dialog while open
  uint32_t screenGeneration = 1;    // counts WM_FORM_CLEAR
  // The screen generation each held key was pressed in (0: not held), by virtual key; set
  // while the last key press seen was a repeat of a key pressed in another screen, whose
  // character goes with it.
  std::array<uint32_t, 256> keyScreens{};
  bool droppingRepeat = false;
  // Key messages of keys pressed in an earlier screen that this screen has dropped (reported by
  // the screen's description, so that a test can hold a key until its repeats have come).
  uint32_t keysFromEarlierScreens = 0;
  int32_t messageDepth = 0;
  // The Image (by its pixels) whose every pixel the Canvas area shows as last copied, and the
  // area then; null pixels once anything else may have painted there.
  const uint16_t* inStepPixels = nullptr;
  int32_t inStepWidth = 0, inStepHeight = 0, inStepShift = 0;
};
FormWnd& nuiForm();
// The pending key list holds at most this many pairs.
constexpr size_t kPendingCharsMax = 32;

// The Form item behaviour (CommonItemImpl) for a message of an item; true when used.
bool nuiFormItemMessage(NativeItem* item, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Gives an item's focus state to the CommandManager and Java.
void nuiItemGotFocus(NativeItem* item);
void nuiItemLostFocus(NativeItem* item, HWND to);
// Paints the focus frame of a focused item.
void nuiFocusFrame(HWND hwnd, HDC dc, bool focused);
