/*
 * The converter of ISO-8859-11 (Thai, TIS-620) over its native table.
 */
package com.zelk.io;

public class CharConvISO885911 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885911() {
        super(874, 1);
    }
}
