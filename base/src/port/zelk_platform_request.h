// The main window's platform requests, as the natives below the device port reach them
// (implemented by the main window, src/zelk_mainwnd.cpp).
#pragma once

#include <cstdint>

#include "wce/types.h"

// Posts a platform request for a URL beginning "tel:", "http:" or "https:": the window gets
// a heap copy that its procedure frees. 0 when the URL is refused or nothing was posted.
int32_t OPL_ui_postPlatformRequest(const WCHAR* url);
