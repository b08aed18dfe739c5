/*
 * The converter of ISO-8859-6 (Arabic) over its native table.
 */
package com.zelk.io;

public class CharConvISO88596 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO88596() {
        super(28596, 1);
    }
}
