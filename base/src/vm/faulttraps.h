// The fault handler of compiled code's branch-free array checks: the low-page faults those
// checks make become calls of the throw entries from the faulting instruction.
#pragma once

#include "vmword.h"

namespace zelk {

// The throw entry for a fault at pc on address, or 0 when the fault is not a check's: the
// length load of a null array faults at the length's offset, an access outside an array's
// bounds (its address masked to 0) at the element data's. pc must lie in compiled
// Java code, whose registered stack maps hold the call site pc + 4.
Addr faultTrapEntry(Addr pc, Addr address);

// Installs the handler for the calling thread's faults (its own signal stack included);
// again on a later run, harmlessly.
void installFaultTraps();

}  // namespace zelk
