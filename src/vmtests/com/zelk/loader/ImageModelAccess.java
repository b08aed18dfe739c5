/*
 * Test access to the code image writer's object model: whether a compiled suite may refer to
 * an object by its address or must name it for the loader.
 */
package com.zelk.loader;

public final class ImageModelAccess {
    private ImageModelAccess() {
    }

    /** Whether the device's image writer would write the object's address into the code. */
    public static boolean byAddress(Object o) {
        return new DeviceObjectModel().isImageResident(o);
    }
}
