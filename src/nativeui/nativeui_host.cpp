// The host services of the native UI with their defaults (see nativeui_host.h).
#include "nativeui_host.h"

namespace {

// Keeps one table of host callbacks that is never left with a null slot, so callers can call
// through nuiHost() without testing the pointers. The table starts with the do-nothing or simple
// defaults below, and NativeUi_setHostPort replaces it as a whole. It has no lock, so install the
// services before other threads read them.
HWND noWindow() { return nullptr; }
int64_t windowClock() { return static_cast<int64_t>(wce::windowClockMs()); }
void noTimer(int64_t, int64_t) {}
int32_t plainKeys(int vk, LPARAM) {
  // Virtual-key codes of digits and letters equal their ASCII characters, so the code is returned
  // as it is: the A key gives 65, in upper case.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  return 0;
}
bool noText(int, std::u16string*) { return false; }
const char* noProperty(const char*) { return nullptr; }
void noInstall(const char*) {}
int32_t zero(int32_t) { return 0; }
const char* noName(int32_t) { return nullptr; }

NuiHostPort defaults() {
  return NuiHostPort{noWindow, windowClock, noTimer, plainKeys, noText, noProperty, noInstall, zero, zero, noName};
}

NuiHostPort gHost = defaults();

}  // namespace

void NativeUi_setHostPort(const NuiHostPort* port) {
  // Starts from the defaults, not from gHost, so a slot set by an earlier call doesn't survive a
  // later one that leaves it null.
  NuiHostPort d = defaults();
  if (port) {
    if (port->mainWindow) d.mainWindow = port->mainWindow;
    if (port->currentTimeMillis) d.currentTimeMillis = port->currentTimeMillis;
    if (port->scheduleTimer) d.scheduleTimer = port->scheduleTimer;
    if (port->translateVirtualKey) d.translateVirtualKey = port->translateVirtualKey;
    if (port->localizedText) d.localizedText = port->localizedText;
    if (port->property) d.property = port->property;
    if (port->postInstallRequest) d.postInstallRequest = port->postInstallRequest;
    if (port->keyCodeToGameAction) d.keyCodeToGameAction = port->keyCodeToGameAction;
    if (port->gameActionToKeyCode) d.gameActionToKeyCode = port->gameActionToKeyCode;
    if (port->keyName) d.keyName = port->keyName;
  }
  gHost = d;
}

const NuiHostPort& nuiHost() { return gHost; }

std::u16string nuiLocalized(int number, const char16_t* fallback) {
  std::u16string text;
  // A true result wins even with an empty text; the fallback must be non-null, since a string is
  // built from it.
  if (gHost.localizedText(number, &text)) return text;
  return fallback;
}
