// The one table from the main window's virtual keys to MIDP key codes: the main window's key
// translation and the form window's Canvas input both read it, so a key means the same on
// either window.
#pragma once

#include <cstdint>

#include "wce/window.h"

// One row: a virtual key and the MIDP key code it gives.
struct VirtualKeyCode {
  int virtualKey;
  int32_t midpKey;
};

constexpr VirtualKeyCode kVirtualKeyCodes[] = {
    {VK_BACK, -8},   {VK_ESCAPE, -8}, {VK_RETURN, -5}, {VK_ACTION, -5},  // clear, select
    {VK_LEFT, -3},   {VK_UP, -1},     {VK_RIGHT, -4},  {VK_DOWN, -2},    // the arrows
    {VK_F1, -6},     {VK_F2, -7},     {VK_F3, -10},    {VK_F4, -11},     // soft keys, send, end
    {VK_F8, '*'},    {VK_F9, '#'},
};

// The MIDP key code of a virtual key in the table, or 0 for a key outside it.
constexpr int32_t midpKeyOfVirtualKey(int virtualKey) {
  for (const VirtualKeyCode& row : kVirtualKeyCodes) {
    if (row.virtualKey == virtualKey) return row.midpKey;
  }
  return 0;
}
