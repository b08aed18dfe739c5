// Encoders of the 32-bit event words that native producers post into the main Java event
// queue, over the format's one table (event_words.tbl, which the library's Java encoders and
// decoders read too). Bits 0-3 are the type. Every encoder works in unsigned 32-bit
// arithmetic, so negative key codes and coordinates shift into the upper bits without
// undefined behaviour, and returns the word as the signed value Java reads.
#ifndef ZELK_BRIDGE_EVENTWORD_H
#define ZELK_BRIDGE_EVENTWORD_H

#include <cstdint>

#include "eventword_format.h"  // generated from event_words.tbl

namespace eventword {

// The main window's system words.
constexpr int32_t systemWord(int32_t subtype) { return (subtype << kValueShift) + kSystem; }
// The UI timer (window timer 0x1234) expired.
constexpr int32_t kUiTimerExpired = systemWord(kUiTimer);
// The private message WM_USER + 0x61.
constexpr int32_t kPrivateNotify = systemWord(kPrivateMessage);

// Reinterprets an unsigned word as the signed word Java reads.
constexpr int32_t asWord(uint32_t bits) { return static_cast<int32_t>(bits); }

// (value << 4) + type, the value taken modulo 2^28.
constexpr int32_t withType(int32_t value, uint32_t type) {
  return asWord((static_cast<uint32_t>(value) << kValueShift) + type);
}

// Key pressed / released with a (signed) MIDP key code.
constexpr int32_t keyPressed(int32_t code) { return withType(code, kKeyPressed); }
constexpr int32_t keyReleased(int32_t code) { return withType(code, kKeyReleased); }
// A character (backspace is -8).
constexpr int32_t character(int32_t ch) { return withType(ch, kCharacter); }

// Pointer word of the main window: 13 bits of x at bit 19, 12 bits of y at bit 6.
constexpr int32_t pointer(uint32_t type, int32_t x, int32_t y) {
  return asWord((static_cast<uint32_t>(x) << kPointerXShift) +
                ((static_cast<uint32_t>(y) & kWindowPointerYMask) << kPointerYShift) + type);
}

// Orientation word for rotation index 0..3: 0x69, 0x1069, 0x2069, 0x3069.
constexpr int32_t orientation(int32_t index) {
  return asWord(((static_cast<uint32_t>(index) & 3u) << kOrientationShift) + systemWord(kOrientation));
}

// The posting entries' pointer words (as Java's NativeEventQueue encodes them): x at bit 19,
// 13 bits of y at bit 6, the pointer number in bits 4-5 of a press or release.
constexpr int32_t pointerWord(uint32_t low, int32_t x, int32_t y) {
  return asWord((static_cast<uint32_t>(x) << kPointerXShift) |
                ((static_cast<uint32_t>(y) & kPointerYMask) << kPointerYShift) | (low & kPointerLowMask));
}
constexpr int32_t pointerPressed(int32_t number, int32_t x, int32_t y) {
  return pointerWord((static_cast<uint32_t>(number) << kValueShift) + kPointerPressed, x, y);
}
constexpr int32_t pointerReleased(int32_t number, int32_t x, int32_t y) {
  return pointerWord((static_cast<uint32_t>(number) << kValueShift) + kPointerReleased, x, y);
}
constexpr int32_t pointerDragged(int32_t x, int32_t y) { return pointerWord(kPointerDragged, x, y); }

// A task (player) event: slot in bits 28-31, kind in bits 24-27, 20 bits of value at bit 4.
constexpr int32_t taskEvent(int32_t slot, int32_t kind, int32_t value) {
  return asWord((static_cast<uint32_t>(slot) << kTaskSlotShift) |
                ((static_cast<uint32_t>(kind) << kTaskKindShift) & ((1u << kTaskSlotShift) - 1)) |
                (((static_cast<uint32_t>(value) << kValueShift) + kPlayer) & ((1u << kTaskKindShift) - 1)));
}

// Private task message: task number in the top bits, 20 bits of payload, type 8.
constexpr int32_t privateTaskMessage(uint32_t task, uint32_t payload) {
  return taskEvent(static_cast<int32_t>(task), 0, static_cast<int32_t>(payload & kTaskValueMask));
}

// True for the further event types 10-15, whose words are (value << 4) | type.
constexpr bool isFurtherType(int32_t type) { return type >= kFurtherFirst && type <= kFurtherLast; }
constexpr int32_t furtherEvent(int32_t type, int32_t value) {
  return asWord((static_cast<uint32_t>(value) << kValueShift) | static_cast<uint32_t>(type));
}

static_assert(pointerPressed(1, 10, 20) == (10 << 19) + (20 << 6) + 0x11, "pointer 1 pressed");
static_assert(taskEvent(1, 0, 5) == privateTaskMessage(1, 5), "a task message is a task event of kind 0");
static_assert(furtherEvent(12, -8) == character(-8), "a character is a further event of type 12");

static_assert(keyPressed(-5) == -77, "key code -5 pressed is 0xFFFFFFB3");
static_assert(pointer(kPointerPressed, 10, 20) == (10 << 19) + (20 << 6) + 1, "pointer layout");
static_assert(orientation(2) == 0x2069, "orientation 180 degrees");
static_assert(privateTaskMessage(1, 5) == 0x10000058, "task word: (task << 28) + (payload << 4) + 8");
static_assert(kUiTimerExpired == 0x59 && kPrivateNotify == 0x39, "the main window's system words");

}  // namespace eventword

#endif
