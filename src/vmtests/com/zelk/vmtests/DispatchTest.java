/*
 * Virtual and interface calls across the library, and calls with many arguments: the library calling this suite's overrides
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

    /** Three methods, so that an interface index differs from every virtual slot. */
    interface Counter {
        int size();

        int first();

        int selected();
    }

    /** Implements only one of its interface's methods and leaves the rest to subclasses. */
    abstract static class PartialCounter implements Counter {
        public int size() {
            return 3;
        }

        /** Calls through this class's own type, naming an interface method it does not declare. */
        int selectedPlusFirst() {
            return selected() * 100 + first();
        }
    }

    /** Supplies the methods the abstract class left out. */
    static final class FullCounter extends PartialCounter {
        public int first() {
            return 7;
        }

        public int selected() {
            return 2;
        }
    }

    /** Thirteen arguments of mixed kinds, most of them passed on the stack: each is echoed back by position. */
    static String spread(Object a1, String a2, String[] a3, String[] a4, Object a5, int a6, boolean a7,
            int a8, int a9, Object a10, String[] a11, long a12, int a13) {
        return a1 + "," + a2 + "," + a3[0] + "," + a4[0] + "," + a5 + "," + a6 + "," + a7 + ","
            + a8 + "," + a9 + "," + a10 + "," + a11[0] + "," + a12 + "," + a13;
    }

    /** The same through a virtual call, with a long before the stack arguments and a double among them. */
    String spreadVirtual(long a1, int a2, Object a3, int a4, double a5, int a6, String a7, int a8,
            long a9, int a10, Object a11, int a12, boolean a13) {
        return a1 + "," + a2 + "," + a3 + "," + a4 + "," + a5 + "," + a6 + "," + a7 + ","
            + a8 + "," + a9 + "," + a10 + "," + a11 + "," + a12 + "," + a13;
    }

    /** Twenty-six int arguments. */
    static int weighed(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10,
            int a11, int a12, int a13, int a14, int a15, int a16, int a17, int a18, int a19, int a20,
            int a21, int a22, int a23, int a24, int a25, int a26) {
        int[] all = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18,
            a19, a20, a21, a22, a23, a24, a25, a26};
        int sum = 0;
        for (int i = 0; i < all.length; i++) {
            sum = sum * 3 + all[i] * (i + 1);
        }
        return sum;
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
        PartialCounter partial = new FullCounter();
        c.equal(2, partial.selected(), "a virtual call names an interface method the abstract class does not declare");
        c.equal(7, partial.first(), "the same, for another of the interface's methods");
        c.equal(3, partial.size(), "the method the abstract class declares");
        c.equal(207, partial.selectedPlusFirst(), "the same calls from inside the abstract class");
        checkManyArguments(c);
    }

    /** Calls with more arguments than registers, each value distinct by position. */
    private void checkManyArguments(Check c) {
        String[] x = {"x3"};
        String[] y = {"x4"};
        String[] z = {"x11"};
        c.equal("o1,s2,x3,x4,o5,6,true,8,9,o10,x11,1099511627788,-13",
            spread("o1", "s2", x, y, "o5", 6, true, 8, 9, "o10", z, 0x1000000000cL, -13),
            "thirteen mixed arguments of a static call");
        c.equal("-1,2,o3,4,5.5,6,s7,8,4294967305,10,o11,12,false",
            spreadVirtual(-1L, 2, "o3", 4, 5.5, 6, "s7", 8, 0x100000009L, 10, "o11", 12, false),
            "thirteen mixed arguments of a virtual call");
        int expected = 0;
        for (int i = 0; i < 26; i++) {
            expected = expected * 3 + (100 + i) * (i + 1);
        }
        c.equal(expected, weighed(100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
            113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125), "twenty-six int arguments");
    }
}
