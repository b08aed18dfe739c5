// Text conversions of the native bridge: modified UTF-8 (as natives pass class names, paths
// and messages) to UTF-16 and back, and UTF-16 to 8-bit characters. Portable; every routine
// stays inside the buffers it is given, whatever the input.
#pragma once

#include <cstdint>

namespace zelk {

/// Characters in n bytes of modified UTF-8 (a sequence cut off by the end is dropped).
int32_t countModifiedUtf8(const uint8_t* bytes, int32_t n);
/// Decodes n bytes of modified UTF-8 into out (room for countModifiedUtf8 characters);
/// '/' becomes '.' when slashToDot is set. Returns the number of characters.
int32_t decodeModifiedUtf8(const uint8_t* bytes, int32_t n, uint16_t* out, bool slashToDot);
/// Bytes of a NUL-terminated string (the NUL ends the text even inside a sequence).
int32_t terminatedLength(const char* text);
/// Writes one character as modified UTF-8 at out (1 to 3 bytes; U+0000 takes two, c0 80);
/// returns the number of bytes written.
int32_t encodeModifiedUtf8Char(uint16_t c, char* out);
/// Encodes count characters as NUL-terminated modified UTF-8 into buffer of size bytes.
/// Returns the byte count + 1; without a buffer (or size 0) only counts; -1 (after writing a
/// NUL where the text stopped) when the next character and the NUL no longer fit.
int32_t encodeModifiedUtf8(const uint16_t* chars, int32_t count, char* buffer, int32_t size);
/// Copies count characters as 8-bit characters ('?' for 0 and above 255), NUL-terminated.
/// Returns count + 1, or -1 after copying size - 1 characters when they do not all fit;
/// without a buffer (or size 0) returns count + 1.
int32_t encodeLatin1(const uint16_t* chars, int32_t count, char* buffer, int32_t size);

}  // namespace zelk
