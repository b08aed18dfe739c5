// Requests of other processes to this one's windows are outside input: any bytes must get a
// reply (or none) without a crash. The first byte picks the request; when bit 0 of the
// second is set, the window id in the payload is replaced by a real window's, so the copy
// and foreground paths run too.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window_internal.h"

namespace {

HWND gWindow = nullptr;

LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Reads every byte, so a wrong length shows up under the sanitizers.
    uint32_t sum = 0;
    for (DWORD i = 0; i < cds->cbData; ++i) sum += static_cast<const uint8_t*>(cds->lpData)[i];
    return cds->dwData == 0x8002 ? static_cast<LRESULT>(sum | 1) : 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ZELK_SCREEN", "headless", 1);
  char root[] = "/tmp/zelk-fuzz-XXXXXX";
  if (mkdtemp(root)) setenv("ZELK_DATA_ROOT", root, 1);
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = u"Zelk_NativeUI";
  RegisterClassW(&wc);
  gWindow = CreateWindowW(u"Zelk_NativeUI", u"t", WS_VISIBLE, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t op = data[0] % 4;
  std::vector<uint8_t> payload(data + 2, data + size);
  if ((data[1] & 1) && payload.size() >= 8) {
    uint64_t id = reinterpret_cast<uintptr_t>(gWindow);
    std::memcpy(payload.data(), &id, sizeof id);
  }
  wce::detail::serveWindowRequest(op, payload);
  return 0;
}
