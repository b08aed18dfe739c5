// The console line: bytes (or the runtime's UTF-8 text) in, "[JAVA]" lines of UTF-8 out.
#include "console.h"

#include "nativestrings.h"

namespace zelk {

namespace {
constexpr char kPrefix[] = "[JAVA]";
constexpr uint32_t kPrefixLength = sizeof kPrefix - 1;
constexpr uint16_t kNulSymbol = 0x2400;  // SYMBOL FOR NULL
constexpr uint16_t kReplacement = '?';   // a byte of the runtime's text that is no UTF-8
}  // namespace

ConsoleLine::ConsoleLine(Sink sink) : sink_(sink) { reset(); }

void ConsoleLine::reset() {
  for (uint32_t i = 0; i < kPrefixLength; ++i) units_[i] = static_cast<uint8_t>(kPrefix[i]);
  length_ = kPrefixLength;
}

void ConsoleLine::writeByte(uint8_t b) { writeUnit(b); }

void ConsoleLine::writeUtf8(const char* text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p != 0) {
    uint8_t b = *p++;
    int more = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : -1;
    uint32_t unit = more == 1 ? (b & 0x1fu) : more == 2 ? (b & 0x0fu) : b;
    bool whole = more >= 0;
    for (int i = 0; i < more && whole; ++i) {
      // A cut sequence: its lead stands for it, and what follows is read anew.
      whole = (*p & 0xc0) == 0x80;
      if (whole) unit = (unit << 6) | (*p++ & 0x3fu);
    }
    writeUnit(whole ? static_cast<uint16_t>(unit) : kReplacement);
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
    // The sinks take a terminated text, which a NUL would cut short: U+0000 shows as its
    // visible symbol so that the rest of the line arrives.
    if (c == 0) c = kNulSymbol;
    n += static_cast<uint32_t>(encodeModifiedUtf8Char(c, text + n));
  }
  text[n++] = '\n';
  text[n] = 0;
  if (sink_ != nullptr) sink_(text);
  reset();
}

}  // namespace zelk
