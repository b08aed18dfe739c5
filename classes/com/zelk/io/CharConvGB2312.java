/*
 * The converter of GB 2312 in its EUC-CN byte form over its native table.
 */
package com.zelk.io;

public class CharConvGB2312 extends CodePageCharConv {
    /** The converter; one instance is cached by the lookup. */
    public CharConvGB2312() {
        super(20936, 2);
    }
}
