/*
 * The converter of ISO-8859-10 (Latin-6, Nordic) over its native table.
 */
package com.zelk.io;

public class CharConvISO885910 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885910() {
        super(865, 1);
    }
}
