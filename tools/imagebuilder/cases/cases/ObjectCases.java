/*
 * Objects: fields, statics, constructors, virtual, interface, static and special calls,
 * class initialisation, linked structures that survive objects being moved, and the check
 * elimination of fields named the same in a class and its subclass.
 */
package cases;

public class ObjectCases {
    interface Shape {
        int area();
        int scale(int k);
    }

    static class Base implements Shape {
        int w;
        int[] arr = new int[4];
        static int created;

        Base(int w) {
            this.w = w;
            created++;
        }

        public int area() { return w * w; }
        public int scale(int k) { return area() * k; }
        int kind() { return 1; }
        private int secret() { return 7; }
        int callSecret() { return secret(); }
    }

    static class Sub extends Base {
        int h;
        int[] arr = new int[1];

        Sub(int w, int h) {
            super(w);
            this.h = h;
        }

        public int area() { return w * h; }
        int kind() { return 2 + super.kind(); }
    }

    static final class Node {
        Node next;
        int value;
        Object payload;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
            this.payload = new int[] {value};
        }
    }

    static int counter;
    static long total;
    static Node list;
    static final int CONSTANT = 1234;
    static String text = "text";

    public static int virtualCalls(int a) {
        Base b = (a & 1) == 0 ? new Base(a & 15) : new Sub(a & 15, 3);
        Shape s = b;
        return b.area() + s.scale(2) + b.kind() * 100 + b.callSecret();
    }

    public static int interfaceOnSub(int a) {
        Shape s = new Sub(a & 7, a & 3);
        return s.area() + s.scale(3);
    }

    public static int statics(int a) {
        counter += a;
        total += a;
        Base.created = 0;
        new Base(1);
        new Sub(1, 2);
        return counter + (int) total + Base.created + CONSTANT + (text == "text" ? 1 : 0);
    }

    public static int linked(int n) {
        Node head = null;
        for (int i = 0; i < (n & 127) + 20; i++) {
            head = new Node(i, head);
        }
        int s = 0;
        for (Node p = head; p != null; p = p.next) {
            s += p.value * ((int[]) p.payload)[0];
        }
        return s;
    }

    public static int keptInStatic(int n) {
        list = null;
        for (int i = 0; i < 30; i++) {
            list = new Node(i + n, list);
            Object garbage = new int[i];
        }
        int s = 0;
        for (Node p = list; p != null; p = p.next) {
            s = s * 3 + p.value;
        }
        return s;
    }

    public static int manyReferences(int n) {
        Node a = new Node(1, null), b = new Node(2, a), c = new Node(3, b), d = new Node(4, c);
        Node e = new Node(5, d), f = new Node(6, e), g = new Node(7, f), h = new Node(8, g);
        Object[] keep = new Object[] {a, b, c, d};
        for (int i = 0; i < (n & 7); i++) {
            h = new Node(h.value + i, h);
        }
        return a.value + b.value + c.value + d.value + e.value + f.value + g.value + h.value
                + ((Node) keep[3]).value + keep.length;
    }

    /* Sub.arr and Base.arr are different fields; storing one must not vouch for the other. */
    public static int sameNameFields(int n) {
        Sub s = new Sub(1, 1);
        Base b = s;
        int x = b.arr[3];
        s.arr = new int[n & 3];
        b.arr = new int[n & 1];
        return x + b.arr[0] + s.arr.length;
    }

    static class Plain extends Base {
        Plain() {
            super(2);
        }
    }

    /*
     * Plain.arr and Base.arr name the same field through two constant-pool entries: a store
     * through one must make the next access through the other check its bounds again.
     */
    public static int inheritedField(int n) {
        Plain p = new Plain();
        Base b = p;
        int[] small = new int[n & 7];
        int x = b.arr[3];
        p.arr = small;
        return x + b.arr[3];
    }

    public static int inheritedFieldNull(int n) {
        Plain p = new Plain();
        Base b = p;
        int[] other = (n & 1) == 0 ? null : new int[1];
        int x = b.arr.length;
        p.arr = other;
        return x + b.arr.length;
    }

    public static int nullField(int n) {
        Node p = (n & 1) == 0 ? null : new Node(n, null);
        return p.value;
    }

    public static int nullCall(int n) {
        Base b = (n & 1) == 0 ? null : new Base(n);
        return b.area();
    }

    public static int casts(int n) {
        Object o = (n & 1) == 0 ? (Object) new Sub(2, 3) : new Base(2);
        Sub s = (Sub) o;
        return s.h;
    }

    public static int instanceTests(int n) {
        Object o = (n & 3) == 0 ? new Sub(1, 1) : (n & 3) == 1 ? (Object) new Base(1)
                : (n & 3) == 2 ? "s" : null;
        return (o instanceof Sub ? 1 : 0) + (o instanceof Base ? 2 : 0) + (o instanceof Shape ? 4 : 0)
                + (o instanceof String ? 8 : 0);
    }

    static class Lazy {
        static int value;
        static int[] table;

        static {
            value = 42;
            table = new int[] {1, 2, 3};
        }

        static int get() { return value + table[2]; }
    }

    /* Instances made only through a private constructor still need their DispatchTable. */
    static final class Single implements Shape {
        int v;

        private Single(int v) {
            this.v = v;
        }

        public int area() { return 2 * v; }

        public int scale(int k) { return k * v; }

        static Shape make(int v) { return new Single(v); }
    }

    public static int privateConstructor(int n) {
        Shape s = Single.make(n);
        return s.area() + s.scale(3);
    }

    public static int initialisation(int n) {
        return Lazy.get() + n;
    }
}
