/*
 * Interface calls: one interface implemented by many classes (call sites that meet several
 * receiver classes in turn), classes that implement many interfaces (the called one first,
 * in the middle or last in their lists), interfaces extending interfaces, implementations
 * inherited from a superclass, calls passing three, four and more words, and null receivers.
 */
package cases;

public class InterfaceCases {
    interface Valued {
        int value(int k);
    }

    interface Named {
        int name();
    }

    interface Sized {
        int size(int a, int b);
    }

    interface Wide {
        int wide(int a, int b, int c, int d);
    }

    interface Longish {
        long mix(long a, int b);
    }

    /** Extends two interfaces: its blocks follow theirs in implementing classes. */
    interface Both extends Valued, Named {
        int both();
    }

    interface Deeper extends Both {
        int deeper(int k);
    }

    static class One implements Valued {
        public int value(int k) { return k + 1; }
    }

    static class Two implements Named, Valued {
        public int value(int k) { return k * 2; }
        public int name() { return 2; }
    }

    static class Three implements Sized, Wide, Longish, Named, Valued {
        public int value(int k) { return k * 3 + 1; }
        public int name() { return 3; }
        public int size(int a, int b) { return a * 31 + b; }
        public int wide(int a, int b, int c, int d) { return a - b * 3 + c * 5 - d * 7; }
        public long mix(long a, int b) { return a * 3 + b; }
    }

    /** Implements Valued through its superclass's method. */
    static class Inherits extends One implements Named, Valued {
        public int name() { return 4; }
    }

    /** Lists nothing itself: its interfaces come from Two. */
    static class Plain extends Two {
        public int value(int k) { return k - 5; }
    }

    static class Deep implements Deeper {
        public int value(int k) { return k ^ 0x55; }
        public int name() { return 6; }
        public int both() { return 60; }
        public int deeper(int k) { return k * 7; }
    }

    /** Below Deep: the interfaces come from the superclass, one method overridden. */
    static class DeepSub extends Deep implements Sized {
        public int name() { return 7; }
        public int size(int a, int b) { return a & b; }
    }

    static Valued[] valued() {
        return new Valued[] {new One(), new Two(), new Three(), new Inherits(), new Plain(),
            new Deep(), new DeepSub()};
    }

    /** One call site meeting seven receiver classes, in an order the argument picks. */
    public static int manyClasses(int a) {
        Valued[] v = valued();
        int sum = 0;
        for (int i = 0; i < 40; i++) {
            int pick = ((a >>> (i & 7)) + i) % v.length;
            if (pick < 0) {
                pick = -pick;
            }
            sum = sum * 31 + v[pick].value(i + a);
        }
        return sum;
    }

    /** Two receivers alternating at one call site, as a loop over a pair does. */
    public static int alternating(int a) {
        Named[] n = {new Two(), new Three(), new Deep(), new DeepSub(), new Inherits()};
        int sum = 0;
        for (int i = 0; i < 30; i++) {
            sum += n[(i + a) & 1].name() * (i + 1) + n[2 + ((i ^ a) & 1)].name() + n[4].name();
        }
        return sum;
    }

    /** Every interface of a class with five, called through each. */
    public static int manyInterfaces(int a) {
        Three t = new Three();
        Valued v = t;
        Named n = t;
        Sized s = t;
        Wide w = t;
        Longish l = t;
        long m = l.mix(a, a >> 3);
        return v.value(a) + n.name() * 7 + s.size(a, a >> 2) + w.wide(a, a >> 1, a >> 2, 3)
            + (int) m + (int) (m >>> 32);
    }

    /** Interfaces extending interfaces: calls through the sub and the super interfaces. */
    public static int extendedInterfaces(int a) {
        Deeper d = (a & 1) == 0 ? new Deep() : new DeepSub();
        Both b = d;
        Valued v = d;
        Named n = b;
        int r = d.deeper(a) + b.both() + v.value(a) + n.name() * 1000;
        if (d instanceof Sized) {
            r += ((Sized) d).size(a, 0xF0F);
        }
        return r;
    }

    /** A method a superclass declares implements the interface of its subclass. */
    public static int inheritedImplementation(int a) {
        Valued v = new Inherits();
        Named n = (Named) v;
        Valued p = new Plain();
        Named q = (Named) p;
        return v.value(a) * 10 + n.name() + p.value(a) * 100 + q.name();
    }

    /** The call of an interface method on null, inline and through the runtime's walk. */
    public static int nullReceiver(int a) {
        Valued v = (a & 3) == 0 ? null : valued()[a & 3];
        Wide w = (a & 4) == 0 ? null : new Three();
        int r = 0;
        try {
            r += v.value(a);
        } catch (NullPointerException e) {
            r += 1000;
        }
        try {
            r += w.wide(a, 1, 2, 3);
        } catch (NullPointerException e) {
            r += 2000;
        }
        return r;
    }

    /** Arguments in r1 and r2 kept across the lookup, with objects moved in between. */
    public static int argumentsKept(int a) {
        Sized[] s = {new Three(), new DeepSub()};
        int sum = 0;
        for (int i = 0; i < 20; i++) {
            Object keep = new int[] {i};
            sum += s[(i + a) & 1].size(a + i, a - i) + ((int[]) keep)[0];
        }
        return sum;
    }
}
