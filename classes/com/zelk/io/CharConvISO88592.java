/*
 * The converter of ISO-8859-2 (Latin-2) over its native table.
 */
package com.zelk.io;

public class CharConvISO88592 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88592() {
        super(28592, 1);
    }
}
