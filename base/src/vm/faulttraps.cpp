// Turns the faults of compiled code's branch-free array checks into Java exceptions. A check
// loads the length (which faults on a null array) and, for an index outside [0, length),
// masks the element address to 0 so the element access faults on the lowest page. The handler
// makes the thread continue in the throw entry as though the faulting instruction had called
// it: lr is the next instruction, every other register as it was. The compiler recorded the
// stack map of that call site, so the unwinder and the collector see the usual throw.
#include "faulttraps.h"

#include <signal.h>
#include <ucontext.h>

#include <cstring>

#include "layout.h"
#include "vmcore.h"
#include "vmstart.h"

extern "C" {
void throwNullPointer();
void indexOutOfBounds();
}

namespace zelk {
namespace {

// The handler's own stack: Java thread stacks keep only a small margin below their limit.
alignas(16) uint8_t g_faultStack[32 * 1024];

// SIGSEGV: a check's fault continues in its throw entry; any other takes the default action
// when the instruction faults again (the process ends as it would without a handler).
void onFault(int, siginfo_t* info, void* context) {
  ucontext_t* uc = static_cast<ucontext_t*>(context);
  Addr pc = static_cast<Addr>(uc->uc_mcontext.arm_pc);
  Addr entry = faultTrapEntry(pc, addrOf(info->si_addr));
  if (entry == 0) {
    signal(SIGSEGV, SIG_DFL);
    return;
  }
  uc->uc_mcontext.arm_lr = pc + 4;
  uc->uc_mcontext.arm_pc = entry;
}

}  // namespace

Addr faultTrapEntry(Addr pc, Addr address) {
  if (!vmCore().stackMaps.covers(pc + 4)) return 0;
  if (address == layout::ARRAY_LENGTH) return addrOf(reinterpret_cast<void*>(throwNullPointer));
  if (address >= layout::ARRAY_DATA && address < layout::ARRAY_DATA + 8) {
    return addrOf(reinterpret_cast<void*>(indexOutOfBounds));
  }
  return 0;
}

void installFaultTraps() {
  stack_t alt;
  std::memset(&alt, 0, sizeof alt);
  alt.ss_sp = g_faultStack;
  alt.ss_size = sizeof g_faultStack;
  sigaltstack(&alt, nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = onFault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, nullptr);
}

}  // namespace zelk
