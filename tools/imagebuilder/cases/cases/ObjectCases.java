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

    /* More reference locals than one map word holds: maps of several words. */
    public static int wideMaps(int n) {
        Node n0 = new Node(0, null), n1 = new Node(1, null), n2 = new Node(2, null), n3 = new Node(3, null), n4 = new Node(4, null), n5 = new Node(5, null), n6 = new Node(6, null), n7 = new Node(7, null), n8 = new Node(8, null), n9 = new Node(9, null), n10 = new Node(10, null), n11 = new Node(11, null), n12 = new Node(12, null), n13 = new Node(13, null), n14 = new Node(14, null), n15 = new Node(15, null), n16 = new Node(16, null), n17 = new Node(17, null), n18 = new Node(18, null), n19 = new Node(19, null), n20 = new Node(20, null), n21 = new Node(21, null), n22 = new Node(22, null), n23 = new Node(23, null), n24 = new Node(24, null), n25 = new Node(25, null), n26 = new Node(26, null), n27 = new Node(27, null), n28 = new Node(28, null), n29 = new Node(29, null), n30 = new Node(30, null), n31 = new Node(31, null), n32 = new Node(32, null), n33 = new Node(33, null);
        int s = 0;
        for (int i = 0; i < (n & 15) + 3; i++) {
            Node extra = new Node(i, n33);
            s += extra.next.value;
        }
        return s + n0.value + n1.value + n2.value + n3.value + n4.value + n5.value + n6.value + n7.value + n8.value + n9.value + n10.value + n11.value + n12.value + n13.value + n14.value + n15.value + n16.value + n17.value + n18.value + n19.value + n20.value + n21.value + n22.value + n23.value + n24.value + n25.value + n26.value + n27.value + n28.value + n29.value + n30.value + n31.value + n32.value + n33.value;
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
