// The entries through which the device port reaches subsystems built elsewhere: the Java
// side and the native bridge, native timers and upcall queues, the UI thread and the main
// window, the push registry, SMS, media and the 3D engine. Each entry carries the name of
// the function it stands for; an entry left null is skipped (for the Java side: the Java side
// ends at once with exit code 0). The executable and the tests fill the table before start-up.
#pragma once

#include <cstdint>

#include "wce/types.h"

struct ZelkLinks {
  // Java side (entries into Java of the native bridge).
  void (*Zelk_StartVm)(int count, char** argv);
  int (*Zelk_RunSlice)(int ms);  // ms to the next timed wait, or a result of zelk_slice.h
  int (*Zelk_GetExitCode)();
  void (*Zelk_ShutdownVm)();
  void (*Zelk_RequestExit)(int code);  // ends the Java side at its next slice, as System.exit
  void (*Zelk_Tick)();
  void (*Zelk_SignalEventWithValue)(void* signalEvent, int value);
  void (*Zelk_ThrowByCode)(int code);
  void* (*Zelk_NewString)(const uint16_t* chars, int count);  // a Java String, null when out of memory
  void* (*Zelk_NewStringUTF)(const char* text);  // a Java String of modified UTF-8 text, or null

  // Native timers and upcall queues.
  int (*Zelk_runTimers)();  // ms to the nearest native timer deadline
  int (*Zelk_dispatchUpcalls)();
  int (*Zelk_upcallsPending)();
  void* (*AMS_getEventQueue)();
  int (*Zelk_postUpcall)(void* queue, int target, int kind, int subtype, const char* format, ...);

  // UI thread, main window and single instance.
  int (*OPL_ui_start)();
  int (*OPL_ui_shutdown)();
  int (*OPL_os_isPaused)();
  void (*OPL_os_setDisplayOrientation)(int degrees);
  void* (*FindWindowW)(LPCWSTR className, LPCWSTR title);
  BOOL (*SetForegroundWindow)(void* window);  // the window handle with its low bit set
  void (*sendInstallHandOver)(void* window, const char* url, uint32_t length);  // WM_COPYDATA 0x8002
  int (*runEndStatus)();  // non-zero once the platform cut the run short (a failed input script, the screen lost)
  int (*checkScreenSetting)();  // 1, or 0 after the line on stderr that refuses ZELK_SCREEN's value

  // Push registry and SMS.
  void (*PUSH_load)(int armAll);
  void (*PUSH_armAll)();
  void (*PUSH_resetAfterRestart)();
  void (*PUSH_shutdown)();
  void (*WMA_releaseAppPorts)();

  // Media and the 3D engine.
  void (*CPL_media_shutdown)();
  int (*M3G_Engine_init)();
  void (*M3G_Engine_term)();
};

// The one table of links (all null until filled).
extern "C" ZelkLinks* OPL_os_links();
