// The few services of the VM and its loop that the event paths need (waking the VM loop,
// the shutdown request, the clock, signalling a SignalEvent, object creation and the
// delivery of upcall events to Java). The VM installs the real entries; tests install fakes.
// Every slot may be left null: the paths then skip that step, use the named wake-up event
// "zelkwakeup" of the kernel layer, or the built-in clock.
#ifndef ZELK_BRIDGE_VMPORT_H
#define ZELK_BRIDGE_VMPORT_H

#include <cstdint>

// A Java object reference as native code holds it: the object's address, null = 0.
using JRef = void*;

struct ZelkVmPort {
  // Sets the wake-up event "zelkwakeup" of the VM loop; callable from any OS thread.
  void (*wakeVm)();
  // Creates the auto-reset wake-up event "zelkwakeup" (when the main queue registers).
  void (*createWakeEvent)();
  // Asks the VM loop to end the process (the event word -1); called on any OS thread.
  void (*requestShutdown)();
  // Milliseconds since 1970 from the VM clock; used by the native timer pass.
  int64_t (*currentTimeMillis)();
  // SignalEvent.signal() of a Java SignalEvent: only stores words, callable from any thread.
  void (*signalEvent)(JRef signalEvent);
  // The current Java thread's SignalEvent (its AsynchContext lies kSignalEventAsynchOffset in).
  JRef (*threadAsynchEvent)();
  // Ends the VM with a fatal report.
  void (*fatalError)(const char* message);

  // Object creation for the upcall drain (VM thread only); null when out of memory.
  JRef (*newIntArrayOrNull)(int32_t length);
  int32_t* (*intArrayData)(JRef array);
  JRef (*newStringFromUnicodeOrNull)(const uint16_t* chars, int32_t count);
  JRef (*newObjectArrayOrNull)(int32_t length);
  void (*setObjectArrayElement)(JRef array, int32_t index, JRef value);
  // Registers a native variable holding a reference across allocations, and drops the
  // last `count` registrations (the NativeCallState stack).
  void (*pushReference)(JRef* slot);
  void (*popReferences)(int32_t count);
  // Zelk_DispatchUpcall: hands one event to the Java listeners of its kind.
  void (*dispatchUpcall)(int32_t target, int32_t kind, int32_t subtype, JRef args);
};

// Installs the port (copied); a null argument clears every slot.
extern "C" void Zelk_setVmPort(const ZelkVmPort* port);
// The installed port.
const ZelkVmPort& zelkVmPort();

// Wakes the VM loop: the port's waker, else the named event "zelkwakeup" once created.
void zelkWakeVm();
// Creates the wake-up event: the port's creator, else the auto-reset kernel event
// "zelkwakeup" (which the VM loop opens by the same name).
void zelkCreateWakeEvent();

#endif
