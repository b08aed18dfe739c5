/*
 * What the image builders need to know about the objects that compiled code refers to:
 * whether an object already lives in the class image (and where), and the class links that
 * registering a loaded class walks. The VM binding implements it over its class descriptors.
 */
package com.zelk.compiler;

public interface ImageObjectModel {
    /** True when the object lives in the class image and is referred to by its own address. */
    boolean isImageResident(Object object);

    /** Address of an object that lives in the class image. */
    int imageAddress(Object object);

    /** True for a class descriptor. */
    boolean isClass(Object object);

    /** True for a class loaded on the device that has finished definition (may be registered). */
    boolean isRegistrableClass(Object classInfo);

    /** The name String of a class. */
    Object nameOf(Object classInfo);

    /** The superclass of a class, or null. */
    Object superclassOf(Object classInfo);

    /** The interfaces of a class (never null). */
    Object[] interfacesOf(Object classInfo);
}
