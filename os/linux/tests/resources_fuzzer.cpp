// Feeds arbitrary bytes to the resource-module parser and looks strings up in small and
// large buffers: a damaged resource file must never crash the runtime.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wce/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  SetOwnModuleStrings(text.c_str());
  HMODULE own = GetModuleHandleW(nullptr);
  WCHAR buffer[512];
  const UINT ids[] = {0, 1, 2001, 3001, 65535};
  for (UINT id : ids) {
    LoadStringW(own, id, buffer, 512);
    LoadStringW(own, id, buffer, 1);
  }
  languageIdOfLocaleName(text.c_str());
  return 0;
}
