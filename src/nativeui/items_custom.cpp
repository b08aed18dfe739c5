// The custom item: Java paints into a buffer that the window shows from a native copy;
// pointer, key and traversal input become native UI events; the traversal answers of Java
// move the focus.
#include <algorithm>

#include "items.h"
#include "nativeui_events.h"
#include "nativeui_host.h"

namespace {

// The traversal direction of an arrow key (0 for other keys).
int32_t arrowDirection(WPARAM vk) {
  // traverseResult reads 1 and 2 as backward and 5 and 6 as forward.
  switch (vk) {
    case VK_LEFT: return 2;
    case VK_UP: return 1;
    case VK_RIGHT: return 5;
    case VK_DOWN: return 6;
    default: return 0;
  }
}

// Key codes that are not reported to the custom item as key events.
bool quietCode(int32_t code) { return code == 0 || code == -6 || code == -7; }

}  // namespace

// The defaults are the item width and two thirds of the client height, and a preferred size can
// only reduce them. With an itemWidth of 230, a client height of 268 and preferences of 300 by 50,
// the width stays 230 and the height drops from 178 to 50. A preference below 1 counts as none.
void NativeCustomItem::sizeByRule(int32_t prefW, int32_t prefH) {
  ItemManager* items = nuiForm().itemManager.get();
  int32_t width = items ? items->itemWidth : 100;
  RECT c = items ? items->client() : RECT{0, 0, 240, 240};
  int32_t height = (c.bottom - c.top) * 2 / 3;
  if (prefW >= 1) width = std::min(width, prefW);
  if (prefH >= 1) height = std::min(height, prefH);
  SetWindowPos(hwnd, nullptr, 0, 0, std::max(width, 1), std::max(height, 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeCustomItem::sizeByStagedSizes() {
  const NuiJavaPort& java = nuiJava();
  sizeByRule(java.staticInt(NuiStatic::kStagedPrefWidth), java.staticInt(NuiStatic::kStagedPrefHeight));
}

void NativeCustomItem::traverseResult(int32_t result, int32_t direction) {
  // A result other than 0 means that Java keeps the traversal inside the item, so the focus stays.
  if (result != 0) return;
  // Without this step an item that answers 0 to its first request would lose the focus as soon as
  // it got it.
  if (focusIn) {
    focusIn = false;  // the answer to the request sent on gaining the focus
    return;
  }
  // The answer comes after the request was posted, and the focus may have moved on by then.
  if (GetFocus() != hwnd) return;
  ItemManager* items = nuiForm().itemManager.get();
  if (direction == 0) {
    // The remembered window may have been destroyed since, hence the IsWindow test.
    if (before && before != nuiForm().hwnd && IsWindow(before)) SetFocus(before);
  } else if ((direction == 1 || direction == 2) && items) {
    items->traverse(this, false);
  } else if ((direction == 5 || direction == 6) && items) {
    items->traverse(this, true);
  }
}

bool NativeCustomItem::onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  FormWnd& form = nuiForm();
  RECT c{};
  GetClientRect(hwnd, &c);
  auto paintRequest = [&](int32_t direction) {
    NativeUi_postCustomPaint(handle, direction, form.screenWidth, form.screenHeight, 0, 0, c.right - c.left,
                             c.bottom - c.top);
    nuiSelectNudge();
  };
  switch (m) {
    case WM_PAINT: {
      // GetDC does not clear the update region as BeginPaint would, so the ValidateRect below is
      // needed to stop WM_PAINT from coming again and again.
      HDC dc = GetDC(hwnd);
      if (buffer) {
        nuiDrawSurface(dc, *buffer, copy.left, copy.top, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top);
      } else {
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      }
      nuiFocusFrame(hwnd, dc, focused);
      ReleaseDC(hwnd, dc);
      ValidateRect(hwnd, nullptr);
      *r = 0;
      return true;
    }
    case WM_LBUTTONDOWN:
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      // The last argument tells the phase: 0 for press, 1 for drag, 2 for release.
      NativeUi_postCustomPointer(handle, GET_X_LPARAM(l), GET_Y_LPARAM(l), 0);
      nuiSelectNudge();
      *r = 0;
      return true;
    case WM_LBUTTONUP:
      NativeUi_postCustomPointer(handle, GET_X_LPARAM(l), GET_Y_LPARAM(l), 2);
      nuiSelectNudge();
      *r = 0;
      return true;
    case WM_MOUSEMOVE: {
      DWORD now = wce::windowClockMs();
      // Limits drags to one in more than 40 ms: after one sent at 100, a move at 120 is dropped
      // and one at 145 is sent.
      if (now - lastDrag > 40) {
        lastDrag = now;
        NativeUi_postCustomPointer(handle, GET_X_LPARAM(l), GET_Y_LPARAM(l), 1);
        nuiSelectNudge();
      }
      *r = 0;
      return true;
    }
    case WM_KEYDOWN: {
      // An arrow is not sent as a key. It asks Java to traverse, and the focus moves only if
      // traverseResult gets 0 back.
      if (int32_t direction = arrowDirection(w)) {
        paintRequest(direction);
        *r = 0;
        return true;
      }
      int32_t code = nuiHost().translateVirtualKey(static_cast<int>(w), l);
      if (quietCode(code)) {
        lastKey = 0;
      } else {
        lastKey = code;
        // Bit 30 of lParam is set when the key was already down, so 1 marks a repeat and 0 a first
        // press.
        NativeUi_postCustomKey(handle, code, (l & (1 << 30)) ? 1 : 0);
        nuiSelectNudge();
      }
      *r = 0;
      return true;
    }
    case WM_KEYUP: {
      if (arrowDirection(w)) {
        *r = 0;
        return true;
      }
      int32_t code = nuiHost().translateVirtualKey(static_cast<int>(w), l);
      if (lastKey && !quietCode(code)) {
        // The release carries the code of the reported press, so Java sees a matching pair.
        NativeUi_postCustomKey(handle, lastKey, 2);
        nuiSelectNudge();
      }
      lastKey = 0;
      *r = 0;
      return true;
    }
    case WM_SETFOCUS: {
      // For WM_SETFOCUS, wParam is the window that lost the focus; traverseResult may return to
      // it.
      before = reinterpret_cast<HWND>(w);
      focusIn = true;
      // Entered by traversal: from above (down) or below (up). Given the focus otherwise (its
      // Form shown again after an edit, a tap), it is told no direction, so it keeps its place.
      int32_t direction = form.itemManager ? form.itemManager->traversing : 0;
      paintRequest(direction);
      nuiFormItemMessage(this, m, w, l, r);
      return false;
    }
    case WM_KILLFOCUS:
      // Leaving is reported only while a displayable is current.
      if (g_commandManager && g_commandManager->displayableId) {
        NativeUi_postCustomTraverseOut(handle);
        nuiSelectNudge();
      }
      nuiFormItemMessage(this, m, w, l, r);
      return false;
    default:
      return nuiFormItemMessage(this, m, w, l, r);
  }
}
