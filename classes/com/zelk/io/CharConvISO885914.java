/*
 * The converter of ISO-8859-14 (Latin-8, Celtic) over its native table.
 */
package com.zelk.io;

public class CharConvISO885914 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885914() {
        super(38598, 1);
    }
}
