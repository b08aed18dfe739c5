/*
 * Methods that call nothing keep the caller's fp; methods that look like them but do call
 * (a null check of a loaded reference, a division) are translated again with a full frame,
 * and their exceptions must still name and leave them correctly. Straight leaves whose locals
 * are their arguments run without a frame, their arguments in r0-r3: those that need more
 * scratch registers than the arguments leave are translated again with one.
 */
package cases;

public class LeafCases {
    static final class Node {
        int value;
        int weight;
        Node next;

        Node(int value) {
            this.value = value;
        }

        /** A leaf: this's fields, int arithmetic and forward branches only. */
        int score(int k) {
            int s = value * k;
            if (s < 0) {
                s = -s;
            }
            weight += s & 255;
            return s ^ weight;
        }

        /** Looks like a leaf but reads through a loaded reference: a null check, a call site. */
        int nextValue() {
            return next.value + value;
        }

        /** Looks like a leaf but divides by a variable: a call of the division entry. */
        int ratio(int d) {
            return value / d;
        }
    }

    /** Leaf calls in a loop with a receiver that changes. */
    public static int leafCalls(int n) {
        Node a = new Node(n);
        Node b = new Node(-n - 1);
        int s = 0;
        for (int i = 0; i < (n & 15); i++) {
            s += ((i & 1) == 0 ? a : b).score(i);
        }
        return s + a.weight + b.weight;
    }

    /** A would-be leaf that throws NullPointerException when next is missing. */
    public static int throughNext(int n) {
        Node a = new Node(n);
        if ((n & 1) == 0) {
            a.next = new Node(n * 3);
        }
        return a.nextValue();
    }

    /** A would-be leaf that throws ArithmeticException for a zero divisor. */
    public static int divides(int n, int d) {
        return new Node(n).ratio(d & 7);
    }

    /** The exception of a would-be leaf caught by its caller, the caller's locals intact. */
    public static int caughtFromAWouldBeLeaf(int n) {
        Node a = new Node(n);
        int keep = n * 7;
        try {
            return a.nextValue() + keep;
        } catch (NullPointerException e) {
            return keep - 1;
        }
    }

    /** Straight leaves: arguments read after results are made, stored into, and wide. */
    static final class Pair {
        int x;
        int y;

        int area() {
            return x * y;
        }

        /** All four argument registers live; the products need more scratch than is left. */
        int blend(int a, int b, int c) {
            return a * b + c * x - a + (b ^ c) * y + (a & c) * (b | x);
        }

        /** Stores into its arguments. */
        int shuffle(int a, int b) {
            a = a + b;
            b = a - b;
            x = a ^ y;
            return a * 3 + b;
        }

        /** A long argument and a long result in the argument registers. */
        long widen(long v, int k) {
            return (v << 3) + k * (long) y - v;
        }
    }

    /** Static straight leaves: every argument register an operand to the end. */
    static int four(int a, int b, int c, int d) {
        return ((a - b) ^ (c + d)) * (a | d) + (b & c) - (d << (a & 7));
    }

    static long longSum(long a, long b) {
        return a * b + (a ^ b) - (a >>> 7);
    }

    /** Leaves whose constants come from the constant pool (literal loads). */
    static final class Buckets {
        int shift = 27;

        int bucket(int h) {
            return (h * 0x6ac593a3) >>> shift;
        }

        String label(int k) {
            return k > 0 ? "plus" : "minus";
        }

        float scaled() {
            return 2.75f;
        }
    }

    static int spread(int a, int b) {
        return (a ^ 0x12345678) * b + 100000 - (b & 0x7f0000ff);
    }

    public static int poolConstants(int n) {
        Buckets t = new Buckets();
        t.shift = (n & 15) + 16;
        int h = t.bucket(n) * 31 + spread(n, n >>> 3);
        int same = (t.label(n) == t.label(1) ? 3 : 5) + (t.label(-n) == t.label(-1) ? 7 : 11);
        return h * 31 + same + (int) (t.scaled() * 4);
    }

    /** Constructors whose only call is the root class's (left out), and one calling another. */
    static final class Boxed {
        final int v;
        Object link;

        Boxed(int v) {
            this.v = v;
        }

        Boxed(Object link) {
            this(-3);
            this.link = link;
        }
    }

    public static int emptySuperConstructor(int n) {
        Boxed a = new Boxed(n);
        Boxed b = new Boxed(a);
        Boxed c = new Boxed(new int[] {n});
        return a.v * 31 + b.v + (b.link == a ? 100 : 0) + ((int[]) c.link)[0] + c.v;
    }

    public static long straightLeaves(int n, long w) {
        Pair p = new Pair();
        p.x = n;
        p.y = n ^ 0x5a5a;
        long h = p.area();
        h = h * 31 + p.blend(n, n >> 3, ~n);
        h = h * 31 + p.shuffle(n * 5, n - 9);
        h = h * 31 + p.x;
        h = h * 31 + p.widen(w, n);
        h = h * 31 + four(n, n * 3, n - 77, n ^ 123456);
        h = h * 31 + longSum(w, h);
        return h;
    }
}
