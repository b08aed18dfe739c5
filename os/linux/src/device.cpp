// The notification LED and phone calls of the platform layer: the host has neither, so each
// request is written to the debug output and remembered, which keeps the runtime harmless
// and lets tests see what the device would have done.
#include "wce/device.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "wce/kernel.h"
#include "wce/text.h"

namespace {

constexpr UINT kLedCount = 4;
std::mutex g_deviceLock;
int g_ledState[kLedCount];
int g_ledSwitches[kLedCount];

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
  OutputDebugStringA(line);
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
  std::string line = "[PHONE] call " + wce::toUtf8(info->pszDestAddress) + "\n";
  OutputDebugStringA(line.c_str());
  return 0;
}
