/*
 * The converter of Big5 (code page 950) over its native table.
 */
package com.zelk.io;

public class CharConvBIG5 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvBIG5() {
        super(950, 2);
    }
}
