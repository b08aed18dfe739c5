/*
 * The finalization interface of the runtime: the instances of a class that implements it
 * (directly, through a superclass or through another interface) are registered with the
 * collector when they are allocated, and once nothing reaches them any more their finalize
 * runs exactly once, on the VM thread, before their memory is reused. At the end of the Java
 * side every object still registered is finalized. Internal to the class library (the
 * native peers that must release platform resources); applications cannot see it.
 *
 * finalize runs like an upcall: it may allocate and take locks, but it should not wait long
 * (the VM thread's loop waits with it). An exception it throws is ignored. An object that
 * finalize stores somewhere reachable lives on, but is never finalized again.
 */
package com.zelk.system;

public interface Finalizable {
    /** Releases what the object holds outside the heap. */
    void finalize();
}
