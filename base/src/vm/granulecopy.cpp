// Copying whole granules down the heap on builds without the ARM routine.
#include "granulecopy.h"

#include <cstring>

// memmove keeps an overlapping copy right in either direction.
void zelk_copyGranulesDown(void* to, const void* from, uint32_t size) { std::memmove(to, from, size); }
