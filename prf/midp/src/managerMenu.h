// The application manager's menu table as the manager's natives (amsJava.cpp) fill it: its
// size and group sizes, then one entry at a time, and the manager mode of the soft keys. The
// form window's commands (src/nativeui/commands.h) keep the table and lay it out.
#pragma once

#include <cstdint>

// Stores count and group sizes; a count above 20, a negative value or groups larger than the
// count are refused (returns 0, nothing changes); else returns count.
extern "C" int32_t CommandManager_setManagerMenu(int32_t count, int32_t group1, int32_t group2);
// Stores entry `index`; 0 when the index is not below the count or index 0 gets its own text.
extern "C" int32_t CommandManager_setManagerMenuEntry(int32_t index, const uint16_t* text, int32_t priority,
                                                     int32_t kind, int32_t separator);
extern "C" int32_t CommandManager_isManagerMode();
extern "C" void CommandManager_setManagerMode(int32_t on);
