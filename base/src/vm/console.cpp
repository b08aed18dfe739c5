// The console line: UTF-8 bytes in, "[JAVA]" lines out.
#include "console.h"

#include "nativestrings.h"

namespace zelk {

namespace {
constexpr char kPrefix[] = "[JAVA]";
constexpr uint32_t kPrefixLength = sizeof kPrefix - 1;
constexpr uint16_t kNulSymbol = 0x2400;  // SYMBOL FOR NULL
}  // namespace

ConsoleLine::ConsoleLine(Sink sink) : sink_(sink) { reset(); }

void ConsoleLine::reset() {
  for (uint32_t i = 0; i < kPrefixLength; ++i) units_[i] = static_cast<uint8_t>(kPrefix[i]);
  length_ = kPrefixLength;
}

void ConsoleLine::writeByte(uint8_t b) {
  if (expected_ > 0 && (b & 0xc0) == 0x80) {
    pending_ = (pending_ << 6) | (b & 0x3f);
    if (--expected_ == 0) writeUnit(static_cast<uint16_t>(pending_));
    return;
  }
  expected_ = 0;  // a cut sequence is dropped
  if (b < 0x80) {
    writeUnit(b);
  } else if (b >= 0xc0 && b < 0xe0) {
    pending_ = b & 0x1f;
    expected_ = 1;
  } else if (b >= 0xe0 && b < 0xf0) {
    pending_ = b & 0x0f;
    expected_ = 2;
  } else {
    writeUnit('?');  // a stray continuation byte or a sequence beyond 16 bits
  }
}

void ConsoleLine::writeUnit(uint16_t unit) {
  if (unit == '\n') {
    emit();
    return;
  }
  units_[length_++] = unit;
  if (length_ >= kFlushAt) emit();
}

void ConsoleLine::flush() {
  if (length_ > kPrefixLength) emit();
}

void ConsoleLine::emit() {
  // Three bytes per unit at most, a line break and the terminator.
  char text[3 * kCapacity + 2];
  uint32_t n = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    uint16_t c = units_[i];
    // The debug output takes a terminated text, which a NUL would cut short: U+0000 shows as
    // its visible symbol so that the rest of the line arrives.
    if (c == 0) c = kNulSymbol;
    n += static_cast<uint32_t>(encodeModifiedUtf8Char(c, text + n));
  }
  text[n++] = '\n';
  text[n] = 0;
  if (sink_ != nullptr) sink_(text);
  reset();
}

}  // namespace zelk
