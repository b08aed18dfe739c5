/*
 * The converter of ISO-8859-3 (Latin-3) over its native table.
 */
package com.zelk.io;

public class CharConvISO88593 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88593() {
        super(28593, 1);
    }
}
