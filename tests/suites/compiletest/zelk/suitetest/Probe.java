/*
 * Runs calls of every kind from compiled suite code into the suite and the library and prints
 * one line per check that fails, then "probe: N checks, M wrong". The expected values are
 * worked out by hand in the comments.
 */
package zelk.suitetest;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.media.Manager;

public class Probe implements Runnable {
    /** Squares 0..9, made by the static initialiser. */
    static final int[] SQUARES = new int[10];
    /** A String constant field. */
    static final String NAME = "probe";
    private int checks;
    private int wrong;

    static {
        for (int i = 0; i < SQUARES.length; i++) {
            SQUARES[i] = i * i;
        }
    }

    /** Counts one check; prints what differs. */
    private void check(String what, long expected, long actual) {
        checks++;
        if (expected != actual) {
            wrong++;
            System.out.println("probe wrong: " + what + " expected " + expected + " got " + actual);
        }
    }

    /** Counts one check of text. */
    private void check(String what, String expected, String actual) {
        checks++;
        if (!expected.equals(actual)) {
            wrong++;
            System.out.println("probe wrong: " + what + " expected " + expected + " got " + actual);
        }
    }

    /** All checks. */
    public void run() {
        int before = Shape.made;
        Shape[] shapes = {new Rect(3, 4), new Triangle(5, 6), new Rect(1, 1)};
        // Rect(3,4): 2*12 + 1 = 25; Triangle(5,6): 30 + 0 = 30; Rect(1,1): 2 + 1 = 3.
        int sum = 0;
        for (int i = 0; i < shapes.length; i++) {
            sum += shapes[i].measure();
        }
        check("virtual calls", 58, sum);
        Measured m = shapes[1];
        check("interface call", 30, m.measure());
        check("statics of a superclass", 3, Shape.made - before);
        check("static initialiser", 81, SQUARES[9]);
        check("string constant", "probe", NAME);
        check("toString through the library", "Rect(3,4)", String.valueOf(shapes[0]));
        Hashtable t = new Hashtable();
        t.put(new Rect(2, 5), "first");
        check("hashCode and equals override", "first", (String) t.get(new Rect(2, 5)));
        Vector v = new Vector();
        for (int i = 0; i < 5; i++) {
            v.addElement(new Integer(i * 3));
        }
        int total = 0;
        for (Enumeration e = v.elements(); e.hasMoreElements();) {
            total += ((Integer) e.nextElement()).intValue();
        }
        // 0 + 3 + 6 + 9 + 12
        check("library interface calls", 30, total);
        check("own exception", 7, thrown(7));
        check("library exception", -1, outOfBounds(new int[2], 5));
        check("finally", 12, withFinally(5));
        check("long arithmetic", 1L << 40, (long) SQUARES[2] << 38);
        // A collection while objects of suite classes are live.
        Shape keep = new Rect(6, 7);
        for (int i = 0; i < 2000; i++) {
            Object o = new int[64];
            if (o == null) {
                break;
            }
        }
        System.gc();
        check("object kept across a collection", 85, keep.measure());
        check("instanceof a suite class", 1, shapes[2] instanceof Rect ? 1 : 0);
        try {
            Object o = shapes[1];
            Rect r = (Rect) o;
            check("cast that must fail", 0, r.w);
        } catch (ClassCastException e) {
            check("ClassCastException", 1, 1);
        }
        // A direct native with arguments on the stack, two of them calls made while the
        // arguments are built, reads an image painted black (opaque black in any pixel form).
        javax.microedition.lcdui.Image img = javax.microedition.lcdui.Image.createImage(3, 2);
        img.getGraphics().fillRect(0, 0, 3, 2);
        int[] p = pixels(img);
        check("getRGB first pixel", 0xFF000000, p[0]);
        check("getRGB last pixel", 0xFF000000, p[5]);
        // 1 + 2 + ... + 8 = 36, a hundred times.
        int[] eight = {1, 2, 3, 4, 5, 6, 7, 8};
        try {
            check("method over several code blocks", 3600, big(eight, 0));
            try {
                big(eight, 1);
                check("throw from a later code block", 1, 0);
            } catch (ProbeFailure f) {
                check("throw from a later code block", 3600, f.value);
                // Made in the method's last piece: the trace must still name the method.
                f.printStackTrace();
            }
            try {
                big(eight, 2);
                check("a runtime class looked up from a later code block refused", 1, 0);
            } catch (ClassNotFoundException e) {
                // The suite's code asked (its caller found from that block): applications do not
                // see the class. The trace is checked by the run's output.
                e.printStackTrace();
            }
            try {
                big(eight, 3);
                check("newInstance of a runtime class from a later code block refused", 1, 0);
            } catch (IllegalAccessException e) {
                // The refusal is the expected path; its trace is checked by the run's output.
                e.printStackTrace();
            }
        } catch (Exception e) {
            check("method over several code blocks: " + e, 0, 1);
        }
        traced();
        grids();
        System.out.println("probe: " + checks + " checks, " + wrong + " wrong");
    }

    /**
     * Arrays of arrays of the suite's classes, whose classes the run makes: a jagged grid
     * built row by row, a block made in one step, their types and a row store that must be
     * refused.
     */
    private void grids() {
        Shape[][] grid = new Shape[3][];
        for (int i = 0; i < grid.length; i++) {
            grid[i] = new Shape[i + 1];
            for (int j = 0; j <= i; j++) {
                grid[i][j] = new Rect(i + 1, j + 1);
            }
        }
        // Rect(a,b) measures 2ab + 1: 3; 5, 9; 7, 13, 19.
        int sum = 0;
        for (int i = 0; i < grid.length; i++) {
            for (int j = 0; j < grid[i].length; j++) {
                sum += grid[i][j].measure();
            }
        }
        check("jagged grid of suite objects", 56, sum);
        Object o = grid;
        check("instanceof an array of arrays of a suite class", 1, o instanceof Shape[][] ? 1 : 0);
        check("not an array of arrays of its subclass", 0, o instanceof Rect[][] ? 1 : 0);
        check("cast to an array of arrays of a suite class", 3, ((Shape[][]) o)[2].length);
        Rect[][] block = new Rect[2][3];
        check("block made in one step", 3, block[1].length);
        check("its class name", "[[Lzelk.suitetest.Rect;", block.getClass().getName());
        try {
            store(block, 0, new Triangle[1]);
            check("row of another class refused", 1, 0);
        } catch (ArrayStoreException e) {
            check("row of another class refused", 1, 1);
        }
        store(block, 1, new Rect[] {new Rect(4, 5)});
        check("row of its class stored", 41, block[1][0].measure());
    }

    /** a[i] = v, with the array's element type left to the run-time check. */
    private static void store(Object[] a, int i, Object v) {
        a[i] = v;
    }

    /** The pixels of an image, read by a static method. */
    static int[] pixels(javax.microedition.lcdui.Image img) {
        int[] p = new int[img.getWidth() * img.getHeight()];
        for (int i = 0; i < p.length; i++) {
            p[i] = 0x12345678;
        }
        img.getRGB(p, 0, img.getWidth(), 0, 0, img.getWidth(), img.getHeight());
        return p;
    }

    /**
     * Sums a[0..7] a hundred times in straight-line code, more than one code block holds, so
     * the method continues in other blocks; in its last part mode 1 throws, mode 2 looks up a
     * class of the runtime that applications do not see, and mode 3 makes an instance of a
     * class of the runtime (reached through an API object) that applications may not make.
     */
    static int big(int[] a, int mode) throws InstantiationException, IllegalAccessException, ClassNotFoundException {
        int s = 0;
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        s += a[0]; s += a[1]; s += a[2]; s += a[3]; s += a[4]; s += a[5]; s += a[6]; s += a[7];
        if (mode == 1) {
            throw new ProbeFailure(s);
        }
        if (mode == 2) {
            Class.forName("com.zelk.ams.Installer").newInstance();
        }
        if (mode == 3) {
            Manager.getSystemTimeBase().getClass().newInstance();
        }
        return s;
    }

    /** Prints the stack trace of a suite exception made here (its methods must be named). */
    private static void traced() {
        new ProbeFailure(3).printStackTrace();
    }

    /** Throws and catches a suite exception carrying n. */
    private static int thrown(int n) {
        try {
            throw new ProbeFailure(n);
        } catch (ProbeFailure f) {
            return f.value;
        }
    }

    /** a[i], or -1 when the index is out of bounds. */
    private static int outOfBounds(int[] a, int i) {
        try {
            return a[i];
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
    }

    /** n + 7, counted in a finally block. */
    private static int withFinally(int n) {
        int r = n;
        try {
            r += 3;
        } finally {
            r += 4;
        }
        return r;
    }
}
