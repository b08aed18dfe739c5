/*
 * An ordered list of String key/value pairs that keeps duplicates and insertion order (JAD
 * and manifest attributes, HTTP headers).
 */
package com.zelk.system;

import java.util.Vector;

public class AttributeList {
    private final Vector keys = new Vector(10, 0);
    private final Vector values = new Vector(10, 0);

    /** An empty list. */
    public AttributeList() {
    }

    /** Appends the pair even when the key exists. */
    public synchronized void add(String key, String value) {
        keys.addElement(key);
        values.addElement(value);
    }

    /** Replaces the value of the first pair with key (returning the old one), or appends the pair. */
    public synchronized String put(String key, String value) {
        int i = keys.indexOf(key);
        if (i >= 0) {
            String old = (String) values.elementAt(i);
            values.setElementAt(value, i);
            return old;
        }
        keys.addElement(key);
        values.addElement(value);
        return null;
    }

    /** Replaces the value at index; returns the old one. */
    public synchronized String setValueAt(int index, String value) {
        String old = (String) values.elementAt(index);
        values.setElementAt(value, index);
        return old;
    }

    /** Removes every pair whose key equals key. */
    public synchronized void remove(String key) {
        for (int i = keys.indexOf(key); i >= 0; i = keys.indexOf(key)) {
            keys.removeElementAt(i);
            values.removeElementAt(i);
        }
    }

    /** The value of the first pair whose key equals key, or null. */
    public String get(String key) {
        if (key == null) {
            throw new NullPointerException();
        }
        int i = keys.indexOf(key);
        return i < 0 ? null : (String) values.elementAt(i);
    }

    /** The value at index. */
    public String getValueAt(int index) {
        return (String) values.elementAt(index);
    }

    /** The key at index. */
    public String getKeyAt(int index) {
        return (String) keys.elementAt(index);
    }

    /** The number of pairs. */
    public int size() {
        return keys.size();
    }
}
