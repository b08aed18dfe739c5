// What the control implementations share: per-window state tables, parent notifications,
// fonts, and the class procedures each control file provides.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wce/commctrl.h"

namespace wce {
namespace gui {
namespace detail {

// State of one kind of control per window; created at WM_CREATE, dropped at WM_NCDESTROY.
// Only the owner thread touches a control's state.
template <typename T>
class StateTable {
 public:
  T* get(HWND hwnd) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* create(HWND hwnd) {
    std::lock_guard<std::mutex> g(lock_);
    auto& slot = map_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void drop(HWND hwnd) {
    std::lock_guard<std::mutex> g(lock_);
    map_.erase(hwnd);
  }

 private:
  std::mutex lock_;
  std::map<HWND, std::unique_ptr<T>> map_;
};

// WM_COMMAND (id, code) from a control to its parent.
void notifyCommand(HWND control, UINT code);
// WM_NOTIFY from a control to its parent; fills the header; the parent's answer.
LRESULT notifyParent(HWND control, NMHDR* header, UINT code);
// The font a control draws with: its WM_SETFONT font, else the system font.
HFONT controlFont(HWND control);
// Common control start: tracks the window and records its id.
void controlCreated(HWND hwnd, LPARAM createStruct);
// The window style of a control.
DWORD styleOf(HWND hwnd);

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT dateTimeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace detail
}  // namespace gui
}  // namespace wce
