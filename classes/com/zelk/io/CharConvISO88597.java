/*
 * The converter of ISO-8859-7 (Greek, 1987 edition) over its native table.
 */
package com.zelk.io;

public class CharConvISO88597 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88597() {
        super(28597, 1);
    }
}
