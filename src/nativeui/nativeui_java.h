// Checked helpers through which the native form UI reads Java objects, over the seam of
// nativeui_port.h (the names of the fields, the binding's entries). Nothing here keeps a
// reference: callers read during one message, while the VM thread waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nativeui_port.h"

// --- checked helpers over the binding ---
int32_t nuiInt(NuiRef object, NuiField field);
NuiRef nuiRef(NuiRef object, NuiField field);
// A String's characters; false (and empty) for null.
bool nuiText(NuiRef string, std::u16string* out);
std::u16string nuiTextOrEmpty(NuiRef string);
// The native id in the object's peer holder; false when it has none.
bool nuiPeerId(NuiRef object, NuiField peerField, int32_t* id);
// The elements of a command list (count limited by the array's length).
std::vector<NuiRef> nuiCommandList(NuiRef list);
// The elements of a vector (count limited by the array's length).
std::vector<NuiRef> nuiVector(NuiRef vector);
// Element i of a boolean array; 0 outside it or for null.
int32_t nuiBoolAt(NuiRef array, int32_t index);
