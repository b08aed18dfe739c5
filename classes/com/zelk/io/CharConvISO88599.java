/*
 * The converter of ISO-8859-9 (Latin-5, Turkish) over its native table.
 */
package com.zelk.io;

public class CharConvISO88599 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88599() {
        super(28599, 1);
    }
}
