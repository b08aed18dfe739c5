// The console line behind System.out and System.err: bytes of the console stream (UTF-8)
// become UTF-16 units in one line of 512 units that begins with "[JAVA]"; the line goes to
// the debug output at a newline or as soon as 511 units are held.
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
  // One byte of the console stream.
  void writeByte(uint8_t b);
  // One UTF-16 unit; a newline ends the line.
  void writeUnit(uint16_t unit);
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
  uint32_t pending_ = 0;  // bits of a UTF-8 sequence being read
  int32_t expected_ = 0;  // continuation bytes still to come
};

}  // namespace zelk
