// Pure helpers of the native items: the editors' character filter and line-break forms, the
// string item's forced line breaks, the date field's conversions and the gauge's arithmetic.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wce/kernel.h"

// TextField constraint kinds and flags.
enum : int32_t {
  kConstraintAny = 0, kConstraintEmail = 1, kConstraintNumeric = 2, kConstraintPhone = 3,
  kConstraintUrl = 4, kConstraintDecimal = 5, kConstraintMask = 0xFFFF,
  kConstraintPassword = 0x10000, kConstraintUneditable = 0x20000,
};

// True when `ch` may be typed at `caret` into `text` (the text without the selected range).
bool nuiAcceptChar(int32_t constraints, const std::u16string& text, int32_t caret, char16_t ch);
// "\n" -> "\r\n" (text given to a control) and "\r\n" -> "\n" (text read from one).
std::u16string nuiToControlText(const std::u16string& text);
std::u16string nuiFromControlText(const std::u16string& text);

// The string item's display text: NULs become '?', then line feeds are forced while a line
// is wider than `available`, at most max(1, length / 16) of them. `width` measures a run of
// characters; `wrappedWidth` the widest line of the text wrapped at `available`.
std::u16string nuiForceLineBreaks(const std::u16string& text, int32_t available,
                                  const std::function<int32_t(const char16_t*, int32_t)>& width,
                                  const std::function<int32_t(const std::u16string&)>& wrappedWidth);

// Milliseconds since 1970 from the two halves Java passes.
int64_t nuiMillis(int32_t high, int32_t low);
// The date's calendar fields (UTC); the time is clamped into what the picker can show
// (years 1601 to 30827) before it is scaled, so no value overflows.
void nuiMillisToSystemTime(int64_t millis, SYSTEMTIME* out);
// Milliseconds since 1970 of calendar fields (0 for fields the calendar refuses).
int64_t nuiSystemTimeToMillis(const SYSTEMTIME& time);

// The value a tap at x (0 <= x < width) gives a gauge of maximum `maximum`, in 64 bits.
int32_t nuiGaugeTapValue(int32_t maximum, int32_t x, int32_t width);
// The progress bar's 16-bit range and position for a definite gauge: ranges beyond 16 bits
// are scaled down to 0xFFFF, the position with them.
void nuiGaugeBarRange(int32_t maximum, int32_t value, int32_t* rangeMax, int32_t* position);
