// Modified UTF-8 and 8-bit conversions of the native bridge.
#include "nativestrings.h"

namespace zelk {

namespace {

/// Bytes of the sequence a lead byte starts: modified UTF-8 has at most three, but text from
/// the platform is plain UTF-8, whose four-byte sequences stand for a surrogate pair.
int32_t sequenceLength(uint8_t lead) {
  return lead < 0x80 ? 1 : (lead < 0xe0 ? 2 : (lead < 0xf0 ? 3 : 4));
}

/// UTF-16 units a sequence of len bytes decodes to.
int32_t unitsOf(int32_t len) { return len == 4 ? 2 : 1; }

/// Bytes one character takes in modified UTF-8.
int32_t encodedLength(uint16_t c) { return (c >= 1 && c <= 0x7f) ? 1 : (c <= 0x7ff ? 2 : 3); }

}  // namespace

int32_t countModifiedUtf8(const uint8_t* bytes, int32_t n) {
  int32_t chars = 0;
  for (int32_t i = 0; i < n;) {
    int32_t len = sequenceLength(bytes[i]);
    if (i + len > n) break;
    i += len;
    chars += unitsOf(len);
  }
  return chars;
}

int32_t decodeModifiedUtf8(const uint8_t* bytes, int32_t n, uint16_t* out, bool slashToDot) {
  int32_t chars = 0;
  for (int32_t i = 0; i < n;) {
    uint8_t b0 = bytes[i];
    int32_t len = sequenceLength(b0);
    if (i + len > n) break;
    uint16_t c;
    if (len == 1) {
      c = b0;
    } else if (len == 2) {
      c = static_cast<uint16_t>(((b0 & 0x1f) << 6) | (bytes[i + 1] & 0x3f));
    } else if (len == 3) {
      c = static_cast<uint16_t>(((b0 & 0x0f) << 12) | ((bytes[i + 1] & 0x3f) << 6) |
                                (bytes[i + 2] & 0x3f));
    } else {
      uint32_t cp = ((b0 & 0x07u) << 18) | ((bytes[i + 1] & 0x3fu) << 12) |
                    ((bytes[i + 2] & 0x3fu) << 6) | (bytes[i + 3] & 0x3fu);
      if (cp >= 0x10000 && cp <= 0x10ffff) {
        cp -= 0x10000;
        out[chars++] = static_cast<uint16_t>(0xd800 + (cp >> 10));
        out[chars++] = static_cast<uint16_t>(0xdc00 + (cp & 0x3ff));
      } else {
        // Malformed: two replacement units keep the count the sizing pass made.
        out[chars++] = 0xfffd;
        out[chars++] = 0xfffd;
      }
      i += len;
      continue;
    }
    if (slashToDot && c == '/') c = '.';
    out[chars++] = c;
    i += len;
  }
  return chars;
}

int32_t terminatedLength(const char* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int32_t encodeModifiedUtf8Char(uint16_t c, char* out) {
  int32_t len = encodedLength(c);
  if (len == 1) {
    out[0] = static_cast<char>(c);
  } else if (len == 2) {
    out[0] = static_cast<char>(0xc0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out[0] = static_cast<char>(0xe0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (c & 0x3f));
  }
  return len;
}

int32_t encodeModifiedUtf8(const uint16_t* chars, int32_t count, char* buffer, int32_t size) {
  int32_t total = 0;
  if (!buffer || size <= 0) {
    for (int32_t i = 0; i < count; ++i) total += encodedLength(chars[i]);
    return total + 1;
  }
  for (int32_t i = 0; i < count; ++i) {
    uint16_t c = chars[i];
    int32_t len = encodedLength(c);
    if (total + len + 1 > size) {
      buffer[total] = 0;
      return -1;
    }
    total += encodeModifiedUtf8Char(c, buffer + total);
  }
  buffer[total] = 0;
  return total + 1;
}

int32_t encodeLatin1(const uint16_t* chars, int32_t count, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return count + 1;
  bool fits = count + 1 <= size;
  int32_t copied = fits ? count : size - 1;
  for (int32_t i = 0; i < copied; ++i) {
    uint16_t c = chars[i];
    buffer[i] = (c == 0 || c > 255) ? '?' : static_cast<char>(c);
  }
  buffer[copied] = 0;
  return fits ? count + 1 : -1;
}

}  // namespace zelk
