// Feeds arbitrary bytes to the registry as its file and reads every key and value back:
// a damaged or hand-edited registry file must never crash the runtime.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "test_root.h"
#include "wce/dataroot.h"
#include "wce/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The test program's own temporary data root holds the registry file.
  static std::string file = wce::platformStateDir() + "/registry.txt";
  wce_test::writeHostFile(file, std::string(reinterpret_cast<const char*>(data), size));
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Halvoran\\Zelk3DMod\\Properties", 0, 0, &key) == ERROR_SUCCESS) {
    for (DWORD i = 0; i < 64; i++) {
      WCHAR name[256];
      BYTE value[256];
      DWORD nameLength = 256, valueLength = 256, type = 0;
      if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, value, &valueLength) == ERROR_NO_MORE_ITEMS) break;
    }
    DWORD one = 1;
    RegSetValueExW(key, u"fuzz", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    RegCloseKey(key);
  }
  return 0;
}
