// Tests of menus, popup tracking, the soft-key menu bar, the shell services and modal
// dialogs, driven by injected keys and taps on the headless screen.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui_test_util.h"
#include "wce/commctrl.h"
#include "wce/dialog.h"
#include "wce/kernel.h"
#include "wce/menu.h"
#include "wce/screen.h"

using guitest::clearSeen;
using guitest::pump;
using guitest::seenOf;

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    wce::resetWindowsForTest();
    InitCommonControls();
    parent = guitest::makeParent(240, 200);
    pump();
    clearSeen();
  }
  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
    pump();
  }
  static void key(int vk) {
    wce::injectKey(vk, true);
    wce::injectKey(vk, false);
  }
  // Commands the parent received, in order.
  static std::vector<WPARAM> commands() {
    std::vector<WPARAM> out;
    for (auto& s : seenOf(WM_COMMAND)) out.push_back(LOWORD(s.wParam));
    return out;
  }
  HWND parent = nullptr;
};

TEST_F(Shell, MenuItemsSubMenusStatesAndStaleHandles) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"Ten"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 30, u"Thirty"));
  ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_GRAYED, 5, u"Five"));
  ASSERT_TRUE(InsertMenuW(menu, 30, MF_BYCOMMAND, 25, u"Twenty-five"));  // into the sub-menu
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 5u);
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  EXPECT_EQ(GetMenuItemID(sub, 0), 25u);
  EXPECT_EQ(EnableMenuItem(menu, 5, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(menu, 30, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_NE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  WCHAR text[16];
  EXPECT_EQ(GetMenuStringW(menu, 10, text, 16, MF_BYCOMMAND), 3);
  EXPECT_EQ(std::u16string(text), u"Ten");
  // RemoveMenu keeps the sub-menu, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  // A destroyed menu's handle stays dead when its slot is reused.
  ASSERT_TRUE(DestroyMenu(menu));
  HMENU again = CreatePopupMenu();
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetMenuItemCount(again), 0);
  DestroyMenu(again);
}

// A menu of: A (1), separator, B grayed (2), C (3), Sub > [D (4), E (5)].
HMENU sampleMenu() {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 4, u"D");
  AppendMenuW(sub, MF_STRING, 5, u"E");
  AppendMenuW(menu, MF_STRING, 1, u"A");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_GRAYED, 2, u"B");
  AppendMenuW(menu, MF_STRING, 3, u"C");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
  return menu;
}

TEST_F(Shell, TrackPopupMenuByKeys) {
  HMENU menu = sampleMenu();
  struct Case {
    std::vector<int> keys;
    UINT want;
  } cases[] = {
      {{VK_RETURN}, 1},
      {{VK_DOWN, VK_RETURN}, 3},  // past the separator and the grayed item
      {{VK_UP, VK_RETURN}, 0},    // up from the top wraps to the sub-menu, which Return opens
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 5},
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 3},
      {{VK_ESCAPE}, 0},
  };
  int windows = wce::liveWindowCount();
  for (const Case& k : cases) {
    for (int vk : k.keys) key(vk);
    if (k.want == 0 && k.keys.back() == VK_RETURN) key(VK_ESCAPE), key(VK_ESCAPE);
    clearSeen();
    UINT got = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, parent, nullptr));
    EXPECT_EQ(got, k.want) << k.keys.size();
    EXPECT_TRUE(seenOf(WM_INITMENUPOPUP).empty());
    EXPECT_EQ(wce::liveWindowCount(), windows);  // the popups are gone
    pump();
  }
  // Without TPM_RETURNCMD the command is posted to the owner, after WM_INITMENUPOPUP.
  key(VK_RETURN);
  clearSeen();
  EXPECT_TRUE(TrackPopupMenuEx(menu, 0, 20, 20, parent, nullptr));
  pump();
  EXPECT_EQ(seenOf(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(commands(), (std::vector<WPARAM>{1}));
  DestroyMenu(menu);
}

// Keys the modal key filter takes pass an open popup menu (the menu neither sees nor
// swallows them); the others still drive the menu.
std::vector<std::pair<UINT, WPARAM>> gFiltered;

TEST_F(Shell, TheModalKeyFilterHearsItsKeysWhileAMenuIsOpen) {
  HMENU menu = sampleMenu();
  SetModalKeyFilter([](const MSG* m) -> BOOL {
    if (m->wParam != VK_F4) return FALSE;
    gFiltered.push_back({m->message, m->wParam});
    return TRUE;
  });
  gFiltered.clear();
  key(VK_F4);
  key(VK_F4);
  key(VK_DOWN);
  key(VK_RETURN);
  UINT got = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, parent, nullptr));
  SetModalKeyFilter(nullptr);
  EXPECT_EQ(got, 3u) << "the menu still answers its own keys";
  EXPECT_EQ(gFiltered, (std::vector<std::pair<UINT, WPARAM>>{
                           {WM_KEYDOWN, VK_F4}, {WM_KEYUP, VK_F4}, {WM_KEYDOWN, VK_F4}, {WM_KEYUP, VK_F4}}));
  DestroyMenu(menu);
}

TEST_F(Shell, SubMenusOfAnyLengthAreRowsAndTheirEntriesAreChosenByKeys) {
  // GetMenuState packs a sub-menu's item count into its high byte: 8 to 15 entries set the bit
  // of MF_SEPARATOR, 4 to 7 that of MF_BYPOSITION. The row that opens the sub-menu must stay a
  // text row that the keys and a tap land on, whatever the count.
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  const int row = tm.tmHeight + 6;
  for (int n : {7, 8, 15, 16}) {
    // First (1), Sub > [Entry 0 (100) ... Entry n-1 (100 + n - 1)], Last (2).
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    for (int k = 0; k < n; ++k) {
      std::u16string label = u"Entry " + std::u16string(1, static_cast<char16_t>(u'a' + k));
      AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(100 + k), label.c_str());
    }
    AppendMenuW(menu, MF_STRING, 1, u"First");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
    AppendMenuW(menu, MF_STRING, 2, u"Last");
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) >> 8, static_cast<UINT>(n)) << "the count stays reported";
    for (int k = 0; k < n; ++k) {
      key(VK_DOWN);   // onto Sub: a separator would be skipped to Last
      key(VK_RIGHT);  // opens it
      for (int d = 0; d < k; ++d) key(VK_DOWN);
      key(VK_RETURN);
      UINT got = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, parent, nullptr));
      EXPECT_EQ(got, static_cast<UINT>(100 + k)) << n << " entries, entry " << k;
      pump();
    }
    // A tap in the middle of the second text row opens the sub-menu (a separator row would
    // be 5 pixels high, and the tap would land on Last); Return then takes its first entry.
    int subMiddle = 1 + row + row / 2;
    wce::injectPointer(wce::Pointer::kDown, 10, subMiddle);
    wce::injectPointer(wce::Pointer::kUp, 10, subMiddle);
    key(VK_RETURN);
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, parent, nullptr), 100) << n << " entries";
    pump();
    DestroyMenu(menu);
  }
}

TEST_F(Shell, TrackPopupMenuByTapsAndOwnerDestroyed) {
  HMENU menu = sampleMenu();
  // Rows of the system font: the first row starts one pixel below the popup's top.
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  int row = tm.tmHeight + 6;
  int cTop = 100 + 1 + row + 5 + row;  // A, separator, B, then C
  wce::injectPointer(wce::Pointer::kDown, 110, cTop + row / 2);
  wce::injectPointer(wce::Pointer::kUp, 110, cTop + row / 2);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 100, 100, parent, nullptr), 3);
  wce::injectPointer(wce::Pointer::kDown, 5, 5);  // outside
  wce::injectPointer(wce::Pointer::kUp, 5, 5);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 100, 100, parent, nullptr), 0);
  pump();
  // The owner destroyed underneath the menu ends the loop.
  int windows = wce::liveWindowCount();
  PostMessageW(parent, WM_CLOSE, 0, 0);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 100, 100, parent, nullptr), 0);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_EQ(wce::liveWindowCount(), windows - 1);
  DestroyMenu(menu);
}

TEST_F(Shell, PopupMenuServesCrossThreadSendMessage) {
  HMENU menu = sampleMenu();
  std::atomic<LRESULT> answer{-1};
  std::thread other([&] {
    // The parent's procedure answers WM_GETTEXTLENGTH: the loop must serve it meanwhile.
    answer = SendMessageW(parent, WM_GETTEXTLENGTH, 0, 0);
    key(VK_DOWN);
    key(VK_RETURN);
  });
  UINT got = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, parent, nullptr));
  other.join();
  EXPECT_EQ(answer.load(), 6);  // "parent"
  EXPECT_EQ(got, 3u);
  DestroyMenu(menu);
}

// The three menu bars of the form window: 128 with a "Menu" drop-down, 129 and 130 plain.
void registerBars() {
  wce::gui::registerMenuTemplate(128, {MenuTemplateItem{u"Menu", 0, MF_POPUP, {MenuTemplateItem{u"placeholder", 40000, 0, {}}}}});
  wce::gui::registerMenuBarTemplate(128, {MenuBarButton{102, u" ", 0, 0}, MenuBarButton{103, u"Menu", 128, 0}});
  wce::gui::registerMenuBarTemplate(129, {MenuBarButton{102, u" ", 0, 0}, MenuBarButton{103, u" ", 0, 0}});
  wce::gui::registerMenuBarTemplate(130, {MenuBarButton{102, u" ", 0, 0}, MenuBarButton{103, u" ", 0, 0}});
}

HWND makeBar(HWND parent, UINT id, DWORD flags = 0) {
  SHMENUBARINFO mb{sizeof(mb), parent, flags, id, nullptr, 0, 0, nullptr, 0};
  EXPECT_TRUE(SHCreateMenuBar(&mb));
  return mb.hwndMB;
}

TEST_F(Shell, MenuBarSoftKeysDropDownAndTaps) {
  registerBars();
  HWND bar = makeBar(parent, 128);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetForegroundWindow(), parent);  // a bar never takes the activation
  EXPECT_EQ(wce::gui::activeMenuBar(), bar);
  HMENU popup = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 103));
  ASSERT_TRUE(IsMenu(popup));
  ASSERT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));  // the placeholder
  AppendMenuW(popup, MF_STRING, 7, u"Seven");
  AppendMenuW(popup, MF_STRING, 8, u"Eight");
  WCHAR text[] = u"Ok";
  TBBUTTONINFOW info{sizeof(info), TBIF_TEXT, 0, 0, 0, 0, 0, 0, text, 0};
  EXPECT_GE(SendMessageW(bar, TB_SETBUTTONINFOW, 102, reinterpret_cast<LPARAM>(&info)), 0);
  WCHAR back[8] = {};
  TBBUTTONINFOW get{sizeof(get), TBIF_TEXT | TBIF_STATE, 0, 0, 0, 0, 0, 0, back, 8};
  SendMessageW(bar, TB_GETBUTTONINFOW, 102, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(std::u16string(back), u"Ok");
  EXPECT_NE(get.fsState & TBSTATE_ENABLED, 0);
  // Left soft key: the button's command. Right soft key: the drop-down, then a choice.
  key(VK_F1);
  key(VK_F2);
  key(VK_DOWN);
  key(VK_RETURN);
  pump();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{102, 8}));
  // A tap on the left half of the bar at the bottom of the screen.
  clearSeen();
  int y = wce::screenHeight() - 10;
  wce::injectPointer(wce::Pointer::kDown, 20, y);
  wce::injectPointer(wce::Pointer::kUp, 20, y);
  pump();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{102}));
  // An indeterminate button does nothing.
  clearSeen();
  TBBUTTONINFOW state{sizeof(state), TBIF_STATE, 0, 0, TBSTATE_ENABLED | TBSTATE_INDETERMINATE, 0, 0, 0, nullptr, 0};
  SendMessageW(bar, TB_SETBUTTONINFOW, 102, reinterpret_cast<LPARAM>(&state));
  key(VK_F1);
  pump();
  EXPECT_TRUE(commands().empty());
  // The bar is drawn at the bottom of the screen.
  bool ink = false;
  for (int x = 0; x < 240; ++x) ink = ink || wce::headless::pixel(x, y - 5) == wce::gui::toRgb565(GetSysColor(COLOR_BTNTEXT));
  EXPECT_TRUE(ink);
  // A full-screen window put on top without activation covers the bar, whose soft keys
  // still work.
  TBBUTTONINFOW enable{sizeof(enable), TBIF_STATE, 0, 0, TBSTATE_ENABLED, 0, 0, 0, nullptr, 0};
  SendMessageW(bar, TB_SETBUTTONINFOW, 102, reinterpret_cast<LPARAM>(&enable));
  MoveWindow(parent, 0, 0, wce::screenWidth(), wce::screenHeight(), TRUE);
  pump();
  SetWindowPos(parent, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  wce::Surface surface = wce::windowSurface(parent);
  for (int i = 0; i < surface.height * surface.stride; ++i) surface.pixels[i] = 0x07E0;
  wce::presentWindow(parent, nullptr);
  for (int x = 0; x < 240; x += 7) ASSERT_EQ(wce::headless::pixel(x, y - 5), 0x07E0) << "at " << x;
  clearSeen();
  key(VK_F1);
  pump();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{102}));
}

TEST_F(Shell, OverriddenKeysArriveAsHotKeysAndHiddenBarsTakeNothing) {
  registerBars();
  HWND bar128 = makeBar(parent, 128, SHCMBF_HIDDEN);
  HWND bar129 = makeBar(parent, 129);
  for (int vk : {VK_TSOFT1, VK_TSOFT2, VK_TBACK}) SendMessageW(bar129, SHCMBM_OVERRIDEKEY, vk, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  EXPECT_EQ(wce::gui::activeMenuBar(), bar129);
  // The third bar is parked at (0, 0) with sizes of -1, which count as empty.
  HWND bar130 = makeBar(parent, 130, SHCMBF_HIDDEN);
  ASSERT_TRUE(SetWindowPos(bar130, nullptr, 0, 0, -1, -1, SWP_NOZORDER | SWP_NOREDRAW));
  RECT parked{};
  GetWindowRect(bar130, &parked);
  EXPECT_EQ(parked.right - parked.left, 0);
  EXPECT_EQ(parked.bottom - parked.top, 0);
  key(VK_F1);
  key(VK_ESCAPE);
  pump();
  auto hot = seenOf(WM_HOTKEY);
  ASSERT_EQ(hot.size(), 4u);
  EXPECT_EQ(hot[0].lParam, MAKELPARAM(0, VK_TSOFT1));
  EXPECT_EQ(hot[1].lParam, MAKELPARAM(MOD_KEYUP, VK_TSOFT1));
  EXPECT_EQ(hot[2].lParam, MAKELPARAM(0, VK_TBACK));
  EXPECT_EQ(hot[3].lParam, MAKELPARAM(MOD_KEYUP, VK_TBACK));
  EXPECT_TRUE(commands().empty());
  // Swap the bars: 128 acts on the soft keys, 129 hidden takes nothing.
  SetWindowPos(bar129, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  SetWindowPos(bar128, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(bar128));
  EXPECT_FALSE(IsWindowVisible(bar129));
  EXPECT_EQ(GetForegroundWindow(), parent);
  clearSeen();
  key(VK_F1);
  pump();
  EXPECT_TRUE(seenOf(WM_HOTKEY).empty());
  EXPECT_EQ(commands(), (std::vector<WPARAM>{102}));
  // The back key without an override is not the bar's: it reaches the focus window.
  SetFocus(parent);
  clearSeen();
  wce::injectKey(VK_ESCAPE, true);
  pump();
  EXPECT_TRUE(seenOf(WM_HOTKEY).empty());
  wce::injectKey(VK_ESCAPE, false);
  pump();
}

TEST_F(Shell, FullScreenWorkAreaShellDialogAndSendBack) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 26);
  SHFullScreen(parent, SHFS_HIDETASKBAR | SHFS_HIDESTARTICON | SHFS_HIDESIPBUTTON);  // 42
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.top, 0);
  SHFullScreen(parent, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON | SHFS_SHOWSIPBUTTON);  // 21
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.top, 26);
  SHINITDLGINFO shidi{SHIDIM_FLAGS, parent, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};  // 13
  ASSERT_TRUE(SHInitDialog(&shidi));
  RECT r{};
  GetWindowRect(parent, &r);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.bottom, wce::screenHeight() - 26);
  HWND edit = CreateWindowExW(0, WC_EDIT, u"abc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent, nullptr, nullptr, nullptr);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  SHSendBackToFocusWindow(WM_HOTKEY, VK_TBACK, MAKELPARAM(0, VK_TBACK));
  SHSendBackToFocusWindow(WM_HOTKEY, VK_TBACK, MAKELPARAM(MOD_KEYUP, VK_TBACK));
  pump();
  WCHAR buf[8];
  GetWindowTextW(edit, buf, 8);
  SendMessageW(edit, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(buf), u"ab");
}

// A window that gives its hot keys back to the focus window while an edit has the focus, as
// the form window does with the back key.
LRESULT sendBackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Shell, AKeySentBackIsNotTakenForTheHotKeyAgain) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = sendBackProc;
  wc.lpszClassName = u"SendBackHolder";
  RegisterClassW(&wc);
  HWND holder = CreateWindowExW(0, u"SendBackHolder", u"holder", WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(RegisterHotKey(holder, VK_TBACK, 0, VK_TBACK));
  HWND edit = CreateWindowExW(0, WC_EDIT, u"abc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, holder, nullptr, nullptr, nullptr);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  pump();
  // The press and release of the back key: one character goes, and the queue empties (the
  // key given back to the edit must not come round as the hot key again, without end).
  wce::injectKey(VK_TBACK, true);
  wce::injectKey(VK_TBACK, false);
  EXPECT_LT(wce::gui::pumpUntilIdle(200), 200) << "the messages never end";
  WCHAR buf[8] = {};
  SendMessageW(edit, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(buf), u"ab");
  UnregisterHotKey(holder, VK_TBACK);
  DestroyWindow(holder);
}

TEST_F(Shell, TapAndHold) {
  SHRGINFO info{sizeof(info), parent, {50, 50}, SHRG_RETURNCMD};
  DWORD start = GetTickCount();
  EXPECT_EQ(SHRecognizeGesture(&info), GN_CONTEXTMENU);
  EXPECT_GE(GetTickCount() - start, 450u);
  // A release before the hold time: no gesture, the release stays queued.
  wce::injectPointer(wce::Pointer::kDown, 50, 50);
  MSG down;
  ASSERT_TRUE(PeekMessageW(&down, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  wce::injectPointer(wce::Pointer::kUp, 50, 50);
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  MSG up;
  EXPECT_TRUE(PeekMessageW(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
  // A move away ends it too.
  wce::injectPointer(wce::Pointer::kDown, 50, 50);
  PeekMessageW(&down, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
  wce::injectPointer(wce::Pointer::kMove, 70, 50);
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  wce::injectPointer(wce::Pointer::kUp, 70, 50);
  pump();
}

// --- dialogs ---

std::atomic<bool> gDialogUp{false};
HWND gDialog = nullptr;
HWND gFirst = nullptr, gSecond = nullptr;


INT_PTR servingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      gDialog = hwnd;
      gFirst = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 20, hwnd,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(11)), nullptr, nullptr);
      gSecond = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 30, 80, 20, hwnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(12)), nullptr, nullptr);
      gDialogUp = true;
      return TRUE;
    case WM_USER + 5:
      EndDialog(hwnd, 7);
      SetWindowLongPtrW(hwnd, DWL_MSGRESULT, 42);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(hwnd, static_cast<INT_PTR>(LOWORD(wParam)) + 100);
      return TRUE;
    default:
      return FALSE;
  }
}

const DLGTEMPLATE kDialog{WS_POPUP, 0, 0, 0, 0, 130, 98};

TEST_F(Shell, ModalDialogServesCrossThreadSendMessage) {
  gDialogUp = false;
  std::atomic<LRESULT> answer{-1};
  std::thread other([&] {
    while (!gDialogUp) Sleep(5);
    // Another thread waits for the UI thread while the dialog's loop runs.
    answer = SendMessageW(gDialog, WM_USER + 5, 0, 0);
  });
  INT_PTR result = DialogBoxIndirectParamW(nullptr, &kDialog, parent, servingProc, 0);
  other.join();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(answer.load(), 42);
  EXPECT_FALSE(IsWindow(gDialog));
  EXPECT_TRUE(IsWindowEnabled(parent));
  RECT px = wce::gui::dialogUnitsToPixels(kDialog);
  EXPECT_GT(px.right, 130);
}

TEST_F(Shell, ModalDialogTabReturnAndEscape) {
  for (int finalKey : {VK_RETURN, VK_ESCAPE}) {
    gDialogUp = false;
    std::atomic<bool> tabbed{false};
    std::thread other([&] {
      while (!gDialogUp || GetFocus() != gFirst) Sleep(5);
      wce::injectKey(VK_TAB, true, u'\t');
      wce::injectKey(VK_TAB, false);
      while (GetFocus() != gSecond) Sleep(5);
      tabbed = true;
      wce::injectKey(finalKey, true);
      wce::injectKey(finalKey, false);
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, &kDialog, parent, servingProc, 0);
    other.join();
    EXPECT_TRUE(tabbed);
    EXPECT_EQ(result, (finalKey == VK_RETURN ? IDOK : IDCANCEL) + 100);
  }
}

TEST_F(Shell, WindowCloseOverModalDialogGoesToTheApplicationWindow) {
  // The dialog's owner given as the application's window itself and as a child of it: either
  // way the close reaches the window without an owner, whose default close destroys it and so
  // ends the modal loop; the dialog alone taking the close would answer IDCANCEL instead.
  for (bool childOwner : {false, true}) {
    SCOPED_TRACE(childOwner ? "owner is a child" : "owner is top-level");
    HWND app = guitest::makeParent(240, 200);
    HWND owner = childOwner ? CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, app, nullptr, nullptr, nullptr) : app;
    SetForegroundWindow(app);
    gDialogUp = false;
    std::thread other([&] {
      while (!gDialogUp || GetForegroundWindow() != gDialog) Sleep(5);
      wce::injectClose();
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, &kDialog, owner, servingProc, 0);
    other.join();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(IsWindow(app));
    EXPECT_FALSE(IsWindow(gDialog));
    if (IsWindow(app)) DestroyWindow(app);
    pump();
  }
}

INT_PTR closingOwnerProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    gDialog = hwnd;
    PostMessageW(GetForegroundWindow(), WM_CLOSE, 0, 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Shell, ModalDialogEndsWhenItsOwnerIsDestroyed) {
  int windows = wce::liveWindowCount();
  SetForegroundWindow(parent);
  INT_PTR result = DialogBoxIndirectParamW(nullptr, &kDialog, parent, closingOwnerProc, 0);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(gDialog));
  EXPECT_EQ(wce::liveWindowCount(), windows - 1);
  // A quit request inside the loop ends it and reaches the outer loop.
  HWND owner = guitest::makeParent(100, 100);
  PostQuitMessage(3);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kDialog, owner, servingProc, 0), -1);
  MSG msg;
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(owner);
}

}  // namespace
