// The test-only native of the in-VM test image (linked into zelk_vmtests alone, never into
// the product): posts an upcall event from native code into a queue of its own, which the VM
// loop drains into the request broker like the queues of the real producers.
#include <cstdint>

#include "nativeentries.h"
#include "zelk_upcall.h"

using zelk::Addr;

extern "C" {

/// UpcallProbe.post(kind, subtype, text, value): posts (kind, subtype) with the items
/// 's' text and 'i' value; 1 when the event was committed, 0 when it did not fit.
int32_t Java_com_zelk_vmtests_UpcallProbe_post(int32_t kind, int32_t subtype, Addr text, int32_t value) {
  static UpcallQueue* queue = Zelk_createUpcallQueue(256, 0);
  if (queue == nullptr || text == 0) return 0;
  // Posting copies the characters into the ring and allocates nothing: the String stays put.
  return Zelk_postUpcall(queue, -1, kind, subtype, "si", zelk::javaStringChars(text),
                         zelk::javaStringLength(text), value);
}

}  // extern "C"
