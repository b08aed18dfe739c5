// The runtime's porting hooks of the kit (m3g_port_vm.cpp) and their test facility.
#pragma once

#include <cstdint>

extern "C" {
/// Test facility: the allocation after `after` more succeed fails once (-1: none fails). Does
/// nothing without the test facilities.
void M3GPort_testFailAllocation(int32_t after);
}
