/*
 * Small compute kernels for comparing compiled Java with the same kernels compiled by a C
 * compiler (their twins in ../c/kernels.c compute the same checksums). The suite is compiled
 * on the device and run by the test executable's suite runner; the kernel and its repeat count
 * come from the system properties "kernel.name" ("all" runs each) and "kernel.n" (0 repeats measures the start-up
 * alone, which the runner subtracts). Prints one line: name, repeats, checksum, milliseconds.
 */
package com.zelk.kernels;

public final class Kernels implements Runnable {
    /** Names of the kernels, in the order the runner reports them. */
    static final String[] NAMES = {
        "sieve", "matmul", "fib", "calls", "fields", "intarray", "bytearray",
        "strbuf", "hashtable", "fmandel", "dmandel", "qsort", "alloc"
    };

    /** Runs the kernel the properties name ("all": each in turn) and prints its line. */
    public void run() {
        String name = System.getProperty("kernel.name");
        String count = System.getProperty("kernel.n");
        int n = count == null ? 1 : Integer.parseInt(count);
        if (name == null) {
            System.out.println("kernel: no kernel.name");
        } else if (name.equals("all")) {
            for (int i = 0; i < NAMES.length; i++) {
                measure(NAMES[i], n);
            }
        } else {
            measure(name, n);
        }
    }

    /** Runs one kernel n times and prints its line. */
    static void measure(String name, int n) {
        long start = System.currentTimeMillis();
        int sum = 0;
        for (int i = 0; i < n; i++) {
            sum = sum * 31 + runOnce(name);
        }
        long ms = System.currentTimeMillis() - start;
        System.out.println("kernel " + name + " n " + n + " checksum " + sum + " ms " + ms);
    }

    /** One repeat of the named kernel; its checksum. */
    static int runOnce(String name) {
        if (name.equals("sieve")) {
            return sieve(8192);
        } else if (name.equals("matmul")) {
            return matmul(64);
        } else if (name.equals("fib")) {
            return fib(20);
        } else if (name.equals("calls")) {
            return calls(20000);
        } else if (name.equals("fields")) {
            return fields(50000);
        } else if (name.equals("intarray")) {
            return intArray(4096, 8);
        } else if (name.equals("bytearray")) {
            return byteArray(4096, 8);
        } else if (name.equals("strbuf")) {
            return stringBuffer(2000);
        } else if (name.equals("hashtable")) {
            return hashtable(1000);
        } else if (name.equals("fmandel")) {
            return floatMandelbrot(32, 64);
        } else if (name.equals("dmandel")) {
            return doubleMandelbrot(32, 64);
        } else if (name.equals("qsort")) {
            return quicksort(4096);
        } else if (name.equals("alloc")) {
            return alloc(5000);
        }
        throw new IllegalArgumentException("no kernel " + name);
    }

    /** Primes below limit by the sieve of Eratosthenes. */
    static int sieve(int limit) {
        boolean[] composite = new boolean[limit];
        int count = 0;
        for (int i = 2; i < limit; i++) {
            if (!composite[i]) {
                count++;
                for (int j = i + i; j < limit; j += i) {
                    composite[j] = true;
                }
            }
        }
        return count;
    }

    /** Sum of the product of two size x size int matrices filled from their indexes. */
    static int matmul(int size) {
        int[][] a = new int[size][size];
        int[][] b = new int[size][size];
        int[][] c = new int[size][size];
        for (int i = 0; i < size; i++) {
            for (int j = 0; j < size; j++) {
                a[i][j] = i + j;
                b[i][j] = i - j;
            }
        }
        for (int i = 0; i < size; i++) {
            int[] ai = a[i];
            int[] ci = c[i];
            for (int j = 0; j < size; j++) {
                int s = 0;
                for (int k = 0; k < size; k++) {
                    s += ai[k] * b[k][j];
                }
                ci[j] = s;
            }
        }
        int sum = 0;
        for (int i = 0; i < size; i++) {
            for (int j = 0; j < size; j++) {
                sum += c[i][j];
            }
        }
        return sum;
    }

    /** Recursive Fibonacci: a call tree of small static calls. */
    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    /** A value behind a virtual method (two receivers alternate) and an interface method. */
    abstract static class Shape {
        abstract int area();
    }

    /** Interface half of the call kernel. */
    interface Weighed {
        int weight();
    }

    /** First receiver class. */
    static final class Square extends Shape implements Weighed {
        final int side;

        Square(int side) {
            this.side = side;
        }

        int area() {
            return side * side;
        }

        public int weight() {
            return side + 1;
        }
    }

    /** Second receiver class. */
    static final class Rect extends Shape implements Weighed {
        final int w;
        final int h;

        Rect(int w, int h) {
            this.w = w;
            this.h = h;
        }

        int area() {
            return w * h;
        }

        public int weight() {
            return w + h;
        }
    }

    /** Virtual and interface calls over two alternating receivers. */
    static int calls(int rounds) {
        Shape[] shapes = {new Square(3), new Rect(2, 5)};
        Weighed[] weighed = {(Weighed) shapes[0], (Weighed) shapes[1]};
        int sum = 0;
        for (int i = 0; i < rounds; i++) {
            sum += shapes[i & 1].area();
            sum += weighed[(i >> 1) & 1].weight();
        }
        return sum;
    }

    /** Field reads and writes of one object in a loop. */
    static final class Counter {
        int a;
        int b;
        int c;
    }

    /** Loop over the fields of one object. */
    static int fields(int rounds) {
        Counter k = new Counter();
        for (int i = 0; i < rounds; i++) {
            k.a += i;
            k.b ^= k.a;
            k.c += k.b & 7;
        }
        return k.a + k.b + k.c;
    }

    /** Fill, transform and sum an int array several times. */
    static int intArray(int size, int passes) {
        int[] v = new int[size];
        for (int i = 0; i < size; i++) {
            v[i] = i;
        }
        int sum = 0;
        for (int p = 0; p < passes; p++) {
            for (int i = 0; i < size; i++) {
                v[i] = v[i] * 3 + p;
            }
            for (int i = 0; i < size; i++) {
                sum += v[i];
            }
        }
        return sum;
    }

    /** Fill, transform and sum a byte array several times. */
    static int byteArray(int size, int passes) {
        byte[] v = new byte[size];
        for (int i = 0; i < size; i++) {
            v[i] = (byte) i;
        }
        int sum = 0;
        for (int p = 0; p < passes; p++) {
            for (int i = 0; i < size; i++) {
                v[i] = (byte) (v[i] * 3 + p);
            }
            for (int i = 0; i < size; i++) {
                sum += v[i];
            }
        }
        return sum;
    }

    /** Appends numbers and characters to a StringBuffer; a hash of its characters. */
    static int stringBuffer(int count) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < count; i++) {
            sb.append(i);
            sb.append(',');
        }
        int h = sb.length();
        for (int i = 0; i < sb.length(); i++) {
            h = h * 31 + sb.charAt(i);
        }
        return h;
    }

    /** Puts keys into a Hashtable, reads them back and removes half. */
    static int hashtable(int count) {
        java.util.Hashtable t = new java.util.Hashtable();
        for (int i = 0; i < count; i++) {
            t.put(new Integer(i * 7), new Integer(i));
        }
        int sum = 0;
        for (int i = 0; i < count * 7; i += 7) {
            Integer v = (Integer) t.get(new Integer(i));
            if (v != null) {
                sum += v.intValue();
            }
        }
        for (int i = 0; i < count; i += 2) {
            t.remove(new Integer(i * 7));
        }
        return sum + t.size();
    }

    /** Mandelbrot iteration counts over a size x size grid in float. */
    static int floatMandelbrot(int size, int maxIter) {
        int total = 0;
        for (int y = 0; y < size; y++) {
            float ci = -1.5f + y * (3.0f / size);
            for (int x = 0; x < size; x++) {
                float cr = -2.0f + x * (3.0f / size);
                float zr = 0.0f;
                float zi = 0.0f;
                int it = 0;
                while (it < maxIter && zr * zr + zi * zi <= 4.0f) {
                    float t = zr * zr - zi * zi + cr;
                    zi = 2.0f * zr * zi + ci;
                    zr = t;
                    it++;
                }
                total += it;
            }
        }
        return total;
    }

    /** Mandelbrot iteration counts over a size x size grid in double. */
    static int doubleMandelbrot(int size, int maxIter) {
        int total = 0;
        for (int y = 0; y < size; y++) {
            double ci = -1.5 + y * (3.0 / size);
            for (int x = 0; x < size; x++) {
                double cr = -2.0 + x * (3.0 / size);
                double zr = 0.0;
                double zi = 0.0;
                int it = 0;
                while (it < maxIter && zr * zr + zi * zi <= 4.0) {
                    double t = zr * zr - zi * zi + cr;
                    zi = 2.0 * zr * zi + ci;
                    zr = t;
                    it++;
                }
                total += it;
            }
        }
        return total;
    }

    /** Sorts pseudo-random ints; a position-weighted sum of the result. */
    static int quicksort(int size) {
        int[] v = new int[size];
        int seed = 12345;
        for (int i = 0; i < size; i++) {
            seed = seed * 1103515245 + 12345;
            v[i] = (seed >>> 8) & 0xFFFF;
        }
        sort(v, 0, size - 1);
        int sum = 0;
        for (int i = 0; i < size; i++) {
            sum += v[i] * (i & 15);
        }
        return sum;
    }

    /** Hoare-partition quicksort of v[lo..hi]. */
    static void sort(int[] v, int lo, int hi) {
        while (lo < hi) {
            int pivot = v[(lo + hi) >>> 1];
            int i = lo;
            int j = hi;
            while (i <= j) {
                while (v[i] < pivot) {
                    i++;
                }
                while (v[j] > pivot) {
                    j--;
                }
                if (i <= j) {
                    int t = v[i];
                    v[i] = v[j];
                    v[j] = t;
                    i++;
                    j--;
                }
            }
            if (j - lo < hi - i) {
                sort(v, lo, j);
                lo = i;
            } else {
                sort(v, i, hi);
                hi = j;
            }
        }
    }

    /** A small list node. */
    static final class Node {
        final int value;
        final Node next;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
        }
    }

    /** Builds short lists of small objects and drops them. */
    static int alloc(int count) {
        int sum = 0;
        Node list = null;
        for (int i = 0; i < count; i++) {
            list = new Node(i, list);
            if ((i & 63) == 63) {
                for (Node p = list; p != null; p = p.next) {
                    sum += p.value & 3;
                }
                list = null;
            }
        }
        return sum;
    }
}
