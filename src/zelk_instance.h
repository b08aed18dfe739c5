// Single running instance: a named mutex and the running instance's window, both called
// "Zelk_NativeUI". A second start brings the first to the front and may hand it an install
// URL with WM_COPYDATA (tag 0x8002) before it ends.
#ifndef ZELK_SRC_INSTANCE_H
#define ZELK_SRC_INSTANCE_H

#include <cstdint>

#include "wce/window.h"

// The name of the instance mutex and of the running instance's window class.
extern const WCHAR kInstanceName[];

// 1: first instance (the mutex stays open); 0: another instance runs (*window is its
// window, brought to the front, or null when none was found within a second); -1: the mutex
// could not be created.
extern "C" int32_t OPL_os_checkSingleInstance(const WCHAR* name, HWND* window);
// Sends the install hand-over record of a UTF-8 URL to the running instance's window;
// the receiver's result (1 when it took the URL), 0 when nothing was sent.
extern "C" int32_t OPL_os_handOverInstall(HWND window, const char* url);

#endif
