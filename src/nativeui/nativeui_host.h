// What the native form UI needs of the rest of the port: the main window, the VM clock and
// the UI timer, the main window's key table, localized texts and properties, the install
// hand-over and the key tables of the display port. Start-up links the real services; tests
// install their own. A slot left null falls back to the default named at it.
#pragma once

#include <cstdint>
#include <string>

#include "wce/window.h"

struct NuiHostPort {
  HWND (*mainWindow)();                                     // default: none
  int64_t (*currentTimeMillis)();                           // default: the window clock
  void (*scheduleTimer)(int64_t now, int64_t deadline);     // default: nothing
  int32_t (*translateVirtualKey)(int virtualKey, LPARAM lParam);  // default: digits and letters
  bool (*localizedText)(int number, std::u16string* out);   // default: none
  const char* (*property)(const char* key);                  // default: none
  void (*postInstallRequest)(const char* url);               // default: nothing
  int32_t (*keyCodeToGameAction)(int32_t key);               // default: 0
  int32_t (*gameActionToKeyCode)(int32_t action);            // default: 0
  const char* (*keyName)(int32_t key);                       // default: null
};

// Installs the host services (copied); null resets every slot to its default.
void NativeUi_setHostPort(const NuiHostPort* port);
// The installed services with the defaults filled in.
const NuiHostPort& nuiHost();
// A localized UI text, or `fallback` when the resource library has none.
std::u16string nuiLocalized(int number, const char16_t* fallback);
