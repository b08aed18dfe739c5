// The compiler's door into the running VM on the device (com.zelk.vm.VM natives).
#pragma once

#include <cstdint>

#include "vmword.h"

extern "C" {
int32_t Java_com_zelk_vm_VM_internName(int32_t table, zelk::Addr b, int32_t off, int32_t len, int32_t add);
// Returns the full length even when dst is too short, and then copies nothing, so the caller must
// compare the two; -1 for a key outside 1 to 65535.
int32_t Java_com_zelk_vm_VM_nameBytes(int32_t table, int32_t key, zelk::Addr dst);
void Java_com_zelk_vm_VM_clearDynamicNames();
void Java_com_zelk_vm_VM_registerLoadedClass(zelk::Addr cls, zelk::Addr name);
// With createPlaceholder 0, an unknown name gives 0 unless it starts with '[', which goes to array
// class creation either way.
zelk::Addr Java_com_zelk_vm_VM_loadClass(zelk::Addr name, int32_t createPlaceholder);
zelk::Addr Java_com_zelk_vm_VM_classForNumber(int32_t number);
int32_t Java_com_zelk_vm_VM_loadedClassCount();
zelk::Addr Java_com_zelk_vm_VM_loadedClassAt(int32_t k);
void Java_com_zelk_vm_VM_clearLoadedClasses();
int32_t Java_com_zelk_vm_VM_registerCodeRange(int32_t start, int32_t end);
int32_t Java_com_zelk_vm_VM_addressOf(zelk::Addr o);
zelk::Addr Java_com_zelk_vm_VM_objectAt(int32_t address);
zelk::Addr Java_com_zelk_vm_VM_internString(zelk::Addr s);
zelk::Addr Java_com_zelk_vm_VM_findInternedString(zelk::Addr s);
int32_t Java_com_zelk_vm_VM_runtimeEntry(int32_t entry);
int32_t Java_com_zelk_vm_VM_hasMemberTables();
// Four ints per member, methods before fields: 3 methods and 2 fields give an int[20]. The result
// is a copy, so writes to it leave the class unchanged.
zelk::Addr Java_com_zelk_vm_VM_memberWords(zelk::Addr cls);
int32_t Java_com_zelk_loader_DeviceCodeHeap_nextCodeImageNumber();
void Java_com_zelk_loader_DeviceCodeHeap_registerTable(int32_t address, int32_t bytes);
void Java_com_zelk_loader_DeviceCodeHeap_unregisterTable(int32_t address);
}
