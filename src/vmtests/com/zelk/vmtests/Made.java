/*
 * A class the reflection checks make by name with its public constructor.
 */
package com.zelk.vmtests;

public final class Made {
    int value;

    /** Sets the value the test reads. */
    public Made() {
        value = 11;
    }
}
