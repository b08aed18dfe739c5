/*
 * The converter of ISO-8859-16 (Latin-10) over its native table.
 */
package com.zelk.io;

public class CharConvISO885916 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvISO885916() {
        super(28606, 1);
    }
}
