// VM.runtimeEntry on the device: the addresses of the runtime entries compiled code calls,
// from the image builder's table of entries by number (its generated layout header), so the
// compiler running on the device binds the same entries the image's code binds. An entry the
// runtime does not define answers 0.
#include "classimage_layout.h"
#include "exceptions.h"
#include "vmnatives_vm.h"

#define ZELK_ENTRY_DECLARATION(number, symbol) extern "C" __attribute__((weak)) void symbol();
ZELK_RUNTIME_ENTRY_TABLE(ZELK_ENTRY_DECLARATION)
#undef ZELK_ENTRY_DECLARATION

namespace {

#define ZELK_ENTRY_ADDRESS(number, symbol) reinterpret_cast<void*>(&symbol),
void* const kEntries[] = {ZELK_RUNTIME_ENTRY_TABLE(ZELK_ENTRY_ADDRESS)};
#undef ZELK_ENTRY_ADDRESS
constexpr int32_t kEntryCount = static_cast<int32_t>(sizeof kEntries / sizeof kEntries[0]);

}  // namespace

extern "C" int32_t Java_com_zelk_vm_VM_runtimeEntry(int32_t entry) {
  if (entry < 0 || entry >= kEntryCount) {
    zelk::throwKindFromNative(zelk::RtException::IllegalArgument, "no such runtime entry");
  }
  return static_cast<int32_t>(zelk::addrOf(kEntries[entry]));
}
