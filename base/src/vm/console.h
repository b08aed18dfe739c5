// The console lines behind System.out and System.err: each byte of a console stream becomes the
// UTF-16 unit of the same value (the streams write the default encoding, ISO-8859-1, so a byte
// is the character), in one line of 512 units that begins with "[JAVA]"; the line is handed on
// at a newline or as soon as 511 units are held, as UTF-8 text for the host.
#pragma once

#include <cstdint>

namespace zelk {

class ConsoleLine {
 public:
  // Where finished lines go (UTF-8 text ending in a line break).
  using Sink = void (*)(const char* text);

  static constexpr uint32_t kCapacity = 512;  // units held, the prefix included
  static constexpr uint32_t kFlushAt = 511;   // a line this long is handed on at once

  explicit ConsoleLine(Sink sink = nullptr);
  // Sets the sink (null: lines are dropped).
  void setSink(Sink sink) { sink_ = sink; }
  // One byte of a console stream: the unit of the same value.
  void writeByte(uint8_t b);
  // One UTF-16 unit; a newline ends the line.
  void writeUnit(uint16_t unit);
  // The runtime's own UTF-8 text (class and method names, its messages), a unit per character.
  void writeUtf8(const char* text);
  // Hands on what the line holds beyond the prefix (end of the Java side).
  void flush();
  // Units held, the prefix included.
  uint32_t length() const { return length_; }

 private:
  // Starts a new line with the prefix.
  void reset();
  // Hands the held units on as one line.
  void emit();

  Sink sink_;
  uint16_t units_[kCapacity];
  uint32_t length_ = 0;
};

}  // namespace zelk
