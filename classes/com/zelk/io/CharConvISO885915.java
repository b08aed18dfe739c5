/*
 * The converter of ISO-8859-15 (Latin-9) over its native table.
 */
package com.zelk.io;

public class CharConvISO885915 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885915() {
        super(28605, 1);
    }
}
