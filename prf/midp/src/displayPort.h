// The display and input port of the graphics layer: colour conversions between Java colours
// and RGB565, the surface behind every ImageBuffer, game actions and key codes with their
// names, and the display parameters. Platform-facing: it may move to the OS port later.
#pragma once

#include <cstdint>

struct ImageBuffer;

// Display depth in bits (8 until the main window exists, then 16).
extern int32_t g_displayDepth;
// Reported as capability bit 4.
extern int32_t g_displayFlag4;

// 0xRRGGBB -> RGB565.
uint16_t OPL_ui_rgb888To565(uint32_t colour);
// RGB565 -> 0x00RRGGBB with the low bits of each component 0.
uint32_t OPL_ui_rgb565To888(uint32_t pixel);
// Creates the pixel surface of buffer (width and height set): fills stride, pixels and
// bitmap (bitmap 0 when it cannot be made). Pixels start out zero.
void OPL_ui_createSurfaceBitmap(ImageBuffer* buffer);
// Frees the surface and sets its handle to 0.
void OPL_ui_deleteSurfaceBitmap(ImageBuffer* buffer);
// Key code of a game action or of the event layer's extended codes 100-108; 0 for others.
int32_t OPL_ui_gameActionToKeyCode(int32_t action);
// Game action of a key code; 0 for a valid key without action, -1 for an invalid key.
int32_t OPL_ui_keyCodeToGameAction(int32_t key);
// Name of a key code, or null.
const char* OPL_ui_getKeyName(int32_t key);
// Sets the screen size the display parameters are computed from.
void OPL_ui_setScreenSize(int32_t width, int32_t height);
// Display parameters: sizes without and with the title and soft-key bars, colours, depth
// and capability flags.
void OPL_ui_getDisplayInfo(int32_t* width, int32_t* height, int32_t* fullWidth,
                           int32_t* fullHeight, int32_t* colours, int32_t* depth,
                           int32_t* flags);
