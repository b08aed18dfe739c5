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
// The platform's side of the display: the screen's size now (after any rotation) and the
// native form window that is told of the size the display parameters report.
struct DisplayPlatform {
  void (*screenSize)(int32_t* width, int32_t* height);
  void (*announceScreenSize)(int32_t width, int32_t height);
  // Turns the display to rotation index 0..3 (0, 90, 180, 270 degrees).
  void (*rotate)(int32_t index);
};
// Installs the platform's side (null, or a null member: the size OPL_ui_setScreenSize set,
// and nobody told).
void OPL_ui_setDisplayPlatform(const DisplayPlatform* platform);
// Sets the screen size the display parameters are computed from without a platform.
void OPL_ui_setScreenSize(int32_t width, int32_t height);
// A rotation to index 0..3: the platform turns the display when it can (the sizes the display
// parameters report then follow); another index is ignored.
void OPL_ui_requestRotation(int32_t index);
// The main window exists: the display depth becomes 16, the depth of its surfaces.
void OPL_ui_mainWindowCreated();
// Display parameters: sizes without and with the title and soft-key bars (the screen's size
// from the platform, also handed to the form window), colours, depth and capability flags.
void OPL_ui_getDisplayInfo(int32_t* width, int32_t* height, int32_t* fullWidth,
                           int32_t* fullHeight, int32_t* colours, int32_t* depth,
                           int32_t* flags);
