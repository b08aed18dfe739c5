/*
 * The test image's door to native code for upcalls: posts an event into an upcall queue
 * from native code, as the platform's producers do; the VM loop drains it into the request
 * broker.
 */
package com.zelk.vmtests;

final class UpcallProbe {
    /** No instances. */
    private UpcallProbe() {
    }

    /** Posts (kind, subtype) with the items text ('s') and value ('i'); 1 when committed. */
    static native int post(int kind, int subtype, String text, int value);
}
