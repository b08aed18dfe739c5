// Types the window part of the platform layer adds to the basic types of wce/types.h.
#pragma once

#include <cstdint>
#include <string>

#include "wce/types.h"

typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
