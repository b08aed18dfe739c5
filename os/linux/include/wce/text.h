// Conversions between the platform's UTF-16 strings and the UTF-8 of the host, used at the
// boundary between the Win32-shaped API and Linux calls.
#pragma once

#include <string>

#include "wce/types.h"

namespace wce {

// How an encoder writes U+0000: as the byte 0, or as the two bytes C0 80 so that a C string
// built from the result keeps the character instead of ending at it.
enum class NulForm { kByte, kTwoBytes };

// Appends the UTF-8 form of count UTF-16 units to out: a surrogate pair becomes one
// four-byte sequence, an unpaired surrogate U+FFFD.
void appendUtf8(std::string* out, const char16_t* s, size_t count, NulForm nul = NulForm::kByte);
// Number of UTF-16 units before the terminating NUL; 0 for null.
size_t wideLength(LPCWSTR s);
// UTF-8 form of a NUL-terminated UTF-16 string (unpaired surrogates become U+FFFD).
std::string toUtf8(LPCWSTR s);
// UTF-8 form of count UTF-16 units.
std::string toUtf8(LPCWSTR s, size_t count);
// UTF-16 form of a UTF-8 string (malformed bytes become U+FFFD).
std::u16string fromUtf8(const std::string& s);
// Compares two UTF-16 strings, ASCII letters without regard to case; <0, 0 or >0.
int compareNoCase(const std::u16string& a, const std::u16string& b);

}  // namespace wce
