/*
 * One property line the text reader collected: its name as written, its parameters and its
 * trimmed raw value (encodings not yet undone).
 */
package com.zelk.pim;

import java.util.Vector;

final class PimTextProperty {
    String name;
    final Vector params = new Vector(10, 0);
    String value;

    PimTextProperty(String name) {
        this.name = name;
    }
}
