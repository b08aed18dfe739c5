// Joins the window parts to the device port: the port's link table gets the UI thread, the
// main window's pause flag, the display orientation, the window search, the hand-over sender,
// native timers and upcall queues; the event paths and the main window get the VM loop's
// wake-up event, shutdown request, clock, state requests and system properties.
#ifndef ZELK_SRC_WINDOW_LINKS_H
#define ZELK_SRC_WINDOW_LINKS_H

#include <cstdint>

// Sends the install hand-over record (WM_COPYDATA, tag 0x8002, exactly `length` bytes of the
// UTF-8 URL) to the running instance's window.
extern "C" void OPL_os_sendInstallHandOver(void* window, const char* url, uint32_t length);
// Fills both directions of the links; call once at process start before OPL_os_winMain.
void OPL_ui_linkWithPort();

#endif
