// The notification LED and phone calls of the platform layer: the host has neither, so each
// request is remembered and, under the device trace setting (ZELK_DEVICE_TRACE), written to
// the debug output, which keeps the runtime harmless and quiet and lets tests see what the
// device would have done.
#include "wce/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "wce/kernel.h"
#include "wce/text.h"

namespace {

constexpr UINT kLedCount = 4;
std::mutex g_deviceLock;
int g_ledState[kLedCount];
int g_ledSwitches[kLedCount];

// Writes a line of simulated hardware to the debug output when the device trace is on: a
// user's run does not hear of a LED it cannot see.
void traceDevice(const std::string& line) {
  const char* setting = std::getenv("ZELK_DEVICE_TRACE");
  if (setting == nullptr || *setting == 0 || std::strcmp(setting, "0") == 0) return;
  OutputDebugStringA(line.c_str());
}

}  // namespace

BOOL NLedSetDevice(UINT id, void* settings) {
  const NLED_SETTINGS_INFO* info = static_cast<const NLED_SETTINGS_INFO*>(settings);
  if (id != NLED_SETTINGS_INFO_ID || info == nullptr || info->LedNum >= kLedCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_ledState[info->LedNum] = info->OffOnBlink != 0 ? 1 : 0;
    g_ledSwitches[info->LedNum]++;
  }
  char line[64];
  std::snprintf(line, sizeof line, "[LED] %u %s\n", info->LedNum, info->OffOnBlink != 0 ? "on" : "off");
  traceDevice(line);
  return TRUE;
}

int NLedGetState(UINT led) {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  return led < kLedCount ? g_ledState[led] : 0;
}

int NLedSwitchCount(UINT led) {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  return led < kLedCount ? g_ledSwitches[led] : 0;
}

LONG PhoneMakeCall(const PHONEMAKECALLINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(PHONEMAKECALLINFO) || info->pszDestAddress == nullptr) return -1;
  traceDevice("[PHONE] call " + wce::toUtf8(info->pszDestAddress) + "\n");
  return 0;
}
