/*
 * The GSM 7-bit default alphabet: whether a text can be sent in it and how many septets it
 * takes (the characters of the extension table take an escape and count two).
 */
package com.zelk.wma;

public final class GsmAlphabet {
    /** The default alphabet's characters (the escape's place left out). */
    private static final String BASIC = "@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
        + "\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\u00C6\u00E6\u00DF\u00C9"
        + " !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
        + "\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
        + "\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";

    /** The extension table's characters this alphabet accepts. */
    private static final String EXTENSION = "^{}\\[~]|\u20AC";

    /** No instances. */
    private GsmAlphabet() {
    }

    /** The septets of the text, or -1 when a character is in neither table. */
    public static int septets(String text) {
        int n = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (BASIC.indexOf(c) >= 0) {
                n++;
            } else if (EXTENSION.indexOf(c) >= 0) {
                n += 2;
            } else {
                return -1;
            }
        }
        return n;
    }
}
