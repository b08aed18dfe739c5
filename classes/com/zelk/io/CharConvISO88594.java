/*
 * The converter of ISO-8859-4 (Latin-4) over its native table.
 */
package com.zelk.io;

public class CharConvISO88594 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88594() {
        super(28594, 1);
    }
}
