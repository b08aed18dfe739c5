/*
 * The converter of ISO-8859-5 (Cyrillic) over its native table.
 */
package com.zelk.io;

public class CharConvISO88595 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88595() {
        super(28595, 1);
    }
}
