/*
 * One entry of an IntHashtable bucket.
 */
package com.zelk.midp.lcdui;

final class IntHashEntry {
    int key;
    Object value;
    IntHashEntry next;
}
