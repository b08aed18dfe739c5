// What tests read of the stand-in native form UI: the trace of the calls the bridge made,
// the current event target id and the native UI event queue.
#pragma once

#include <cstdint>
#include <string>

struct UpcallQueue;

// The calls recorded since the last take, one line each; the trace is emptied.
std::string NativeUiStandIn_takeTrace();
// The event target id the bridge set (-1 while none is).
int32_t NativeUiStandIn_target();
// The native UI event queue, or null while no bridge holds it open.
UpcallQueue* NativeUiStandIn_queue();
// Flushes of the screen image since start.
int32_t NativeUiStandIn_flushes();
