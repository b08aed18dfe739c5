// Device services behind DeviceProperties and the main window: the lights (notification
// LED 1, switched off again by a small timer thread) and phone calls.
#include <cstring>

#include "wce/device.h"
#include "wce/kernel.h"
#include "zelk_os.h"

namespace {

constexpr int64_t kNoLimit = 0xFFFFFFFF;

int g_lightsOn = 0;
int64_t g_lightsEndTime = 0;
HANDLE g_ledEvent = nullptr;
HANDLE g_ledThread = nullptr;

// Switches LED 1 on or off through the platform; TRUE when it accepted.
BOOL switchLed(bool on) {
  NLED_SETTINGS_INFO info;
  std::memset(&info, 0, sizeof info);
  info.LedNum = 1;
  info.OffOnBlink = on ? 1 : 0;
  info.MetaCycleOn = on ? 1 : 0;
  return NLedSetDevice(NLED_SETTINGS_INFO_ID, &info);
}

// The LED timer thread: waits for its time (or to be stopped), then switches the LED off.
DWORD ledTimerThread(LPVOID parameter) {
  DWORD duration = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"Vibrate Event");
  WaitForSingleObject(event, duration);
  CloseHandle(event);
  switchLed(false);
  return 0;
}

// Throws IllegalArgumentException (code 17) into the calling Java thread.
void throwIllegalArgument() {
  ZelkLinks* links = OPL_os_links();
  if (links->Zelk_ThrowByCode != nullptr) links->Zelk_ThrowByCode(17);
}

}  // namespace

extern "C" {

int OPL_device_setNotificationLed(int duration) {
  if (g_ledThread != nullptr) {
    SetEvent(g_ledEvent);
    WaitForSingleObject(g_ledThread, INFINITE);
    CloseHandle(g_ledThread);
    CloseHandle(g_ledEvent);
    g_ledThread = nullptr;
    g_ledEvent = nullptr;
  } else {
    switchLed(false);
  }
  if (duration == 0) return 1;
  if (!switchLed(true)) return 0;
  g_ledEvent = CreateEventW(nullptr, FALSE, FALSE, u"Vibrate Event");
  DWORD wait = duration < 0 ? INFINITE : static_cast<DWORD>(duration);
  g_ledThread = CreateThread(nullptr, 0, ledTimerThread, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(wait)),
                             0, nullptr);
  if (g_ledThread == nullptr) {
    CloseHandle(g_ledEvent);
    g_ledEvent = nullptr;
  }
  return 1;
}

int DeviceProperties_setBooleanProperty(int id, int value) {
  if (id == 1) {
    if (value == 1) {
      g_lightsOn = 1;
      g_lightsEndTime = kNoLimit;
      OPL_device_setNotificationLed(-1);
    } else {
      g_lightsOn = 0;
      g_lightsEndTime = 0;
      OPL_device_setNotificationLed(0);
    }
  } else if (id != 6) {
    throwIllegalArgument();
  }
  return 1;
}

int DeviceProperties_setIntProperty(int id, int value) {
  if (id == 1) {
    if (value > 0) {
      g_lightsOn = 1;
      g_lightsEndTime = OPL_os_currentTimeMillis() + value;
      OPL_device_setNotificationLed(value);
    }
  } else if (id != 6 && id != 8) {
    throwIllegalArgument();
  }
  return 1;
}

int DeviceProperties_getStringProperty(int) {
  throwIllegalArgument();
  return 0;
}

int DeviceProperties_isPropertySupported(int id) { return id == 1 ? 1 : 0; }

int OPL_device_lightsOn() { return g_lightsOn; }

int64_t OPL_device_lightsEndTime() { return g_lightsEndTime; }

int OPL_phone_makeCall(LPCWSTR number) {
  PHONEMAKECALLINFO info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.dwFlags = PMCF_PROMPTBEFORECALLING;
  info.pszDestAddress = number;
  return PhoneMakeCall(&info) == 0 ? 0 : -1;
}

}  // extern "C"
