// Joins the Java side (the VM start over a class image) to the device port: the links table
// gets the entries the VM loop calls into Java, and the start gets the port's heap area,
// tick timer, debug output and state listener.
#ifndef ZELK_SRC_VM_LINKS_H
#define ZELK_SRC_VM_LINKS_H

#include "vmstart.h"

// The port's services as the Java side uses them.
zelk::VmPortServices OPL_vm_portServices();
// Fills the links for a start over image; with null, over the image built into the
// executable, and when there is none the links stay empty (the loop reports that this build
// has no Java side). Call once at process start, before OPL_os_winMain.
void OPL_vm_linkWithPort(const zelk::StartImage* image);

#endif
