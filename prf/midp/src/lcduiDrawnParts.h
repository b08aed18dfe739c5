// The places drawn on an image since its last copy, kept as a few boxes apart instead of one
// box over all of them: a frame that changes a few small places far from each other (a
// sprite's old and new cell, a score) is then copied, and compared by a screen that looks for
// changes, at those places only. Boxes close enough that their common box wastes little are
// kept as one.
#pragma once

#include <cstdint>

// Boxes kept apart at most; a place drawn beyond that joins the box it wastes least with.
constexpr int32_t kDrawnParts = 4;
// A copy's cost in pixels copied: each row costs as much as this many pixels on top of its
// own (a copy and a comparison start per row).
constexpr int64_t kDrawnRowCost = 32;
// What the common box of two boxes may cost beyond them and still be kept as one: below that,
// the cost of a copy of its own (a message, a box's loops, an X request) outweighs the rows
// it saves.
constexpr int64_t kDrawnPartSlack = 1024;

struct DrawnParts {
  int32_t count = 0;                   // 0: nothing drawn
  int32_t box[kDrawnParts][4] = {};    // inclusive {x1, y1, x2, y2}; they may overlap
};

// The parts are the one box given.
void LCDUI_resetDrawnParts(DrawnParts* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Adds an inclusive box: nothing when a part holds it already, else it joins the parts whose
// common box costs at most kDrawnPartSlack more than the two, or, when no room is left, the
// one with which it costs least.
void LCDUI_addDrawnPart(DrawnParts* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
