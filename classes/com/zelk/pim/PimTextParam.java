/*
 * One parameter of a property line: its trimmed name ("TYPE" for a bare type word) and its
 * values.
 */
package com.zelk.pim;

import java.util.Vector;

final class PimTextParam {
    final String name;
    final Vector values = new Vector(10, 0);

    PimTextParam(String name) {
        this.name = name;
    }
}
