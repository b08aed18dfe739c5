/*
 * The converter of ISO-8859-13 (Latin-7, Baltic) over its native table.
 */
package com.zelk.io;

public class CharConvISO885913 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885913() {
        super(1257, 1);
    }
}
