// Fuzzes the code-page routines: any key and bytes decode within the room, and what decodes
// encodes again within the room (ASan catches any access outside the buffers).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t kKeys[] = {28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599,
                                  865,   874,   1257,  38598, 28605, 28606, 20936, 950};
  if (size < 2) return 0;
  int32_t key = kKeys[data[0] % 16];
  int32_t room = data[1];
  std::vector<uint8_t> bytes(data + 2, data + size);
  std::vector<uint16_t> chars(static_cast<size_t>(room));
  int32_t consumed = -1;
  int32_t n = codepage_decode(key, bytes.data(), static_cast<int32_t>(bytes.size()), chars.data(),
                              room, &consumed);
  if (n < 0 || n > room || consumed < 0 || consumed > static_cast<int32_t>(bytes.size())) __builtin_trap();
  std::vector<uint8_t> back(static_cast<size_t>(room));
  int32_t m = codepage_encode(key, chars.data(), n, back.data(), room);
  if (m < 0 || m > room) __builtin_trap();
  return 0;
}
