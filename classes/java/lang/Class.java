/*
 * The descriptor of a class as Java sees it; its fields and methods arrive with the VM's
 * class model.
 */
package java.lang;

public final class Class {
    /** Class objects are made by the VM and the image builder only. */
    private Class() {
    }
}
