// The installed VM port of the event paths (see zelk_vmport.h).
#include "zelk_vmport.h"

#include <atomic>

namespace {
ZelkVmPort gPort{};
}  // namespace

// Copies the port; null clears it.
extern "C" void Zelk_setVmPort(const ZelkVmPort* port) { gPort = port ? *port : ZelkVmPort{}; }

// The installed port.
const ZelkVmPort& zelkVmPort() { return gPort; }

// Wakes the VM loop when a waker is installed.
void zelkWakeVm() {
  if (gPort.wakeVm) gPort.wakeVm();
}
