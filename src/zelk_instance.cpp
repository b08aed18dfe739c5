// Single instance and the install hand-over to the running instance.
#include "zelk_instance.h"

#include <cstring>

#include "wce/kernel.h"
#include "zelk_mainwnd.h"

const WCHAR kInstanceName[] = u"Zelk_NativeUI";

namespace {
enum : DWORD { kSecondLookMs = 1000 };
}  // namespace

extern "C" int32_t OPL_os_checkSingleInstance(const WCHAR* name, HWND* window) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return -1;
  if (window) *window = nullptr;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return 1;
  CloseHandle(mutex);
  HWND found = FindWindowW(name, nullptr);
  if (!found) {
    Sleep(kSecondLookMs);
    found = FindWindowW(name, nullptr);
  }
  if (!found) return 0;
  // The form with the low bit set also brings the window's owned windows forward.
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(found) | 1));
  if (window) *window = found;
  return 0;
}

extern "C" int32_t OPL_os_handOverInstall(HWND window, const char* url) {
  if (!window || !url) return 0;
  COPYDATASTRUCT data{kInstallHandOverTag, static_cast<DWORD>(std::strlen(url)), const_cast<char*>(url)};
  return static_cast<int32_t>(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
}
