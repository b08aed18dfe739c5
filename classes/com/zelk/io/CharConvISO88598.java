/*
 * The converter of ISO-8859-8 (Hebrew) over its native table.
 */
package com.zelk.io;

public class CharConvISO88598 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88598() {
        super(28598, 1);
    }
}
