/*
 * The image builders' view of the running VM's objects: library image objects are referred
 * to by address (valid in every run of the same build); Strings and classes made on the
 * device become symbols that the loader resolves when the image is loaded.
 */
package com.zelk.loader;

import com.zelk.compiler.ImageObjectModel;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;

final class DeviceObjectModel implements ImageObjectModel {
    /** Objects of the library image. */
    public boolean isImageResident(Object object) {
        return CodeImageNatives.isLibraryObject(object);
    }

    /** Their address. */
    public int imageAddress(Object object) {
        return VM.addressOf(object);
    }

    /** Class descriptors. */
    public boolean isClass(Object object) {
        return object instanceof ClassDescriptor;
    }

    /** Classes defined in this run that are past the registration by name. */
    public boolean isRegistrableClass(Object classInfo) {
        if (!(classInfo instanceof ClassDescriptor)) {
            return false;
        }
        ClassDescriptor c = (ClassDescriptor) classInfo;
        return (c.flags & ClassDescriptor.LOADED) != 0 && c.size != ClassDescriptor.STATE_REGISTERED;
    }

    /** The name String. */
    public Object nameOf(Object classInfo) {
        return ((ClassDescriptor) classInfo).name;
    }

    /** The superclass. */
    public Object superclassOf(Object classInfo) {
        return ((ClassDescriptor) classInfo).superclass;
    }

    /** The interfaces, never null. */
    public Object[] interfacesOf(Object classInfo) {
        ClassDescriptor[] i = ((ClassDescriptor) classInfo).interfaces;
        return i == null ? new Object[0] : i;
    }
}
