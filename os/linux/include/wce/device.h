// Device services of the platform layer: the notification LED and phone calls. The host has
// neither, so both are harmless actions remembered for tests and written to the debug output
// only under the device trace setting (ZELK_DEVICE_TRACE non-empty and not "0").
#pragma once

#include "wce/types.h"

constexpr int NLED_SETTINGS_INFO_ID = 2;

struct NLED_SETTINGS_INFO {
  UINT LedNum;
  int OffOnBlink;
  LONG TotalCycleTime;
  LONG OnTime;
  LONG OffTime;
  int MetaCycleOn;
  int MetaCycleOff;
};

// 28 bytes on the 32-bit device.
struct PHONEMAKECALLINFO {
  DWORD cbSize;
  DWORD dwFlags;
  LPCWSTR pszDestAddress;
  LPCWSTR pszAppName;
  LPCWSTR pszCalledParty;
  LPCWSTR pszComment;
  DWORD reserved;
};
constexpr DWORD PMCF_PROMPTBEFORECALLING = 2;

// Switches a LED on (1) or off (0); traces "[LED] n on|off". FALSE for an unknown id or LED.
BOOL NLedSetDevice(UINT id, void* settings);
// The state last set for LED n (0 off, 1 on).
int NLedGetState(UINT led);
// Number of times LED n has been switched (for tests).
int NLedSwitchCount(UINT led);
// Traces "[PHONE] call <number>" and accepts the request (0); a bad record gives -1.
LONG PhoneMakeCall(const PHONEMAKECALLINFO* info);
