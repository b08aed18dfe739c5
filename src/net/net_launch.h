// The browser behind platform requests: a program named by the setting ZELK_BROWSER (none by
// default), started without a shell with the URL as its one argument (or none). Every request is logged.
#ifndef ZELK_NET_LAUNCH_H
#define ZELK_NET_LAUNCH_H

#include <cstdint>

#include "wce/types.h"

// Starts the browser with the URL: 0 (also when no browser is set: the request is only
// logged); -1 after the "PIE Invoke error" message box when the program cannot be started.
extern "C" int32_t OPL_os_launchBrowser(LPCWSTR url);

// The results of OPL_os_openBrowser (Manager names them alike).
enum : int32_t {
  kBrowserStarted = 0,
  kBrowserNotSet = 1,
  kBrowserFailed = -1,  // the program cannot be started
};

// Starts the browser without a URL (its own start page), as the manager's browse command does;
// nothing is shown here on a failure: the manager tells the user.
extern "C" int32_t OPL_os_openBrowser();

#endif
