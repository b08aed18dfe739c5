// The installed VM port of the event paths (see zelk_vmport.h).
#include "zelk_vmport.h"

#include <atomic>

#include "wce/kernel.h"

namespace {
ZelkVmPort gPort{};
std::atomic<HANDLE> gWakeEvent{nullptr};
}  // namespace

// Copies the port; null clears it.
extern "C" void Zelk_setVmPort(const ZelkVmPort* port) { gPort = port ? *port : ZelkVmPort{}; }

// The installed port.
const ZelkVmPort& zelkVmPort() { return gPort; }

// Wakes the VM loop: the installed waker, else the wake-up event once it exists.
void zelkWakeVm() {
  if (gPort.wakeVm) {
    gPort.wakeVm();
  } else if (HANDLE event = gWakeEvent.load()) {
    SetEvent(event);
  }
}

// Creates the wake-up event through the port, else as the named kernel event itself.
void zelkCreateWakeEvent() {
  if (gPort.createWakeEvent) {
    gPort.createWakeEvent();
    return;
  }
  if (gWakeEvent.load()) return;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"zelkwakeup");
  HANDLE none = nullptr;
  if (event && !gWakeEvent.compare_exchange_strong(none, event)) CloseHandle(event);
}
