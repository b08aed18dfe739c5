/*
 * A second class holding the same String literal as StringTest.
 */
package com.zelk.vmtests;

final class StringPeer {
    /** No instances. */
    private StringPeer() {
    }

    /** The literal, from this class's constant pool. */
    static String literal() {
        return "zelk-shared-literal";
    }
}
