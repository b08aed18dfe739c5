// What a slice of the Java side answers: Zelk_RunSlice of the links table, and under it the
// runtime's runJavaSide, xIterate and runJavaSlice. A result from 0 up is the milliseconds to
// the next timed wait; a negative one is one of these.
#pragma once

#include <cstdint>

enum : int32_t {
  // The slice ended with threads still ready (or could not run): the VM loop runs another at once.
  kSliceRunAgain = -1,
  // The Java side has ended: an exit request, or the main task gone with no Java thread left.
  kSliceExited = -3,
  // runJavaSlice only: wakeVmThread ended the slice early; xIterate answers kSliceRunAgain.
  kSliceWoken = -4,
};
