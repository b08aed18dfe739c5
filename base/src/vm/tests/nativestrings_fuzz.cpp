// Feeds arbitrary bytes to the modified UTF-8 decoder and arbitrary characters with arbitrary
// buffer sizes to the encoders: nothing may be read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nativestrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t n = static_cast<int32_t>(size);
  std::vector<uint16_t> chars(zelk::countModifiedUtf8(data, n));
  int32_t count = zelk::decodeModifiedUtf8(data, n, chars.data(), true);
  if (count != static_cast<int32_t>(chars.size())) __builtin_trap();
  int32_t room = size > 0 ? data[0] % 16 : 0;
  std::vector<char> buffer(room);
  int32_t r = zelk::encodeModifiedUtf8(chars.data(), count, room ? buffer.data() : nullptr, room);
  if (r > room && room > 0) __builtin_trap();
  zelk::encodeLatin1(chars.data(), count, room ? buffer.data() : nullptr, room);
  return 0;
}
