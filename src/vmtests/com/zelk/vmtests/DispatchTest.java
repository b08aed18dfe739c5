/*
 * Virtual and interface calls across the library: the library calling this suite's overrides
 * (toString, hashCode, equals, run) and this suite calling the library through its interfaces,
 * with overriding three levels deep and interface methods reached through a superclass.
 */
package com.zelk.vmtests;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

public final class DispatchTest implements VmTest {
    /** A key whose equality is by value, to be found by Hashtable. */
    static final class Key {
        private final int id;

        Key(int id) {
            this.id = id;
        }

        public int hashCode() {
            return id % 3;
        }

        public boolean equals(Object o) {
            return o instanceof Key && ((Key) o).id == id;
        }

        public String toString() {
            return "Key" + id;
        }
    }

    /** The base of a three-level chain. */
    static class Shape implements Runnable {
        int runs;

        String name() {
            return "shape";
        }

        int sides() {
            return 0;
        }

        public void run() {
            runs += sides() + 1;
        }
    }

    /** Overrides one method of Shape. */
    static class Polygon extends Shape {
        String name() {
            return "polygon";
        }

        int sides() {
            return 3;
        }
    }

    /** Overrides again, and calls up the chain. */
    static final class Square extends Polygon {
        String name() {
            return "square/" + super.name();
        }

        int sides() {
            return super.sides() + 1;
        }
    }

    /** Runs the dispatch checks. */
    public void run(Check c) {
        Hashtable table = new Hashtable();
        for (int i = 0; i < 50; i++) {
            table.put(new Key(i), new Integer(i * i));
        }
        c.equal(new Integer(49 * 49), table.get(new Key(49)), "Hashtable calls our hashCode and equals");
        c.that(table.get(new Key(50)) == null, "Hashtable misses an absent key");
        Vector v = new Vector();
        Shape[] shapes = {new Shape(), new Polygon(), new Square()};
        for (int i = 0; i < shapes.length; i++) {
            v.addElement(shapes[i]);
        }
        StringBuffer names = new StringBuffer();
        int total = 0;
        for (Enumeration e = v.elements(); e.hasMoreElements();) {
            Shape s = (Shape) e.nextElement();
            names.append(s.name()).append(',');
            Runnable r = s;
            r.run();
            total += s.runs;
        }
        c.equal("shape,polygon,square/polygon,", names.toString(), "virtual calls through three levels");
        c.equal(1 + 4 + 5, total, "interface calls reach the overrides");
        c.equal("Key7", String.valueOf(new Key(7)), "String.valueOf calls our toString");
        c.equal("[Key1]", new StringBuffer("[").append(new Key(1)).append("]").toString(),
            "StringBuffer.append calls our toString");
        Object o = new Key(5);
        c.that(o.equals(new Key(5)) && !o.equals("Key5"), "equals through an Object reference");
        Thread t = new Thread(shapes[2]);
        t.run();
        c.equal(10, shapes[2].runs, "Thread.run calls the target's run");
        Object text = "abc";
        c.equal("abc".hashCode(), text.hashCode(), "String's hashCode through Object");
        c.that(text.toString() == text, "String's toString through Object");
        c.that(v.contains(shapes[1]) && v.indexOf(shapes[2]) == 2, "Vector calls equals");
    }
}
