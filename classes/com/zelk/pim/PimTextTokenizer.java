/*
 * Splits a text at a one-character delimiter: each call hands out the text before the next
 * delimiter; what follows the last one stays in rest for the caller to take as the last piece.
 */
package com.zelk.pim;

final class PimTextTokenizer {
    String rest;
    final String delimiter;

    PimTextTokenizer(String rest, String delimiter) {
        this.rest = rest;
        this.delimiter = delimiter;
    }

    /** The text before the next delimiter, or null when none is left (rest unchanged). */
    String nextToken() {
        if (rest == null || delimiter == null) {
            return null;
        }
        int i = rest.indexOf(delimiter);
        if (i < 0) {
            return null;
        }
        String piece = rest.substring(0, i);
        rest = rest.substring(i + 1);
        return piece;
    }
}
