/*
 * A field read right after a store to the same field of the same local's object may take the
 * stored value from its register; every case here changes the field, the object or the value
 * between the two in a way that must be seen.
 */
package cases;

public class FieldStoreCases {
    static final class Box {
        int i;
        int j;
        byte b;
        short s;
        char c;
        float f;
        Box next;
    }

    static int shared;

    static void bump(Box x) {
        x.i += 100;
    }

    /** Two locals naming one object: the store through the second must be read. */
    public static int aliasStoresBetween(int v) {
        Box a = new Box();
        Box b = a;
        a.i = v;
        b.i = v * 7 + 1;
        return a.i + b.i;
    }

    /** A call that changes the field between the store and the read. */
    public static int callChangesTheField(int v) {
        Box a = new Box();
        a.i = v;
        bump(a);
        return a.i;
    }

    /** A store on one path only, the read after the paths join. */
    public static int storeOnOnePath(int v) {
        Box a = new Box();
        a.i = v;
        if ((v & 1) != 0) {
            a.i = v * 3;
        }
        return a.i;
    }

    /** The object local replaced between the store and the read. */
    public static int objectReplaced(int v) {
        Box a = new Box();
        a.i = v;
        Box keep = a;
        a = new Box();
        return a.i * 31 + keep.i;
    }

    /** Narrow fields keep only their bits: the read gives the narrowed value, not the int. */
    public static int narrowFieldsNarrow(int v) {
        Box a = new Box();
        a.b = (byte) v;
        int x = a.b;
        a.s = (short) (v * 3);
        x = x * 31 + a.s;
        a.c = (char) (v - 5);
        return x * 31 + a.c;
    }

    /** The value register reused for other values before the read. */
    public static int valueRegisterReused(int v, int w) {
        Box a = new Box();
        Box b = new Box();
        a.i = v + w;
        b.j = v * w - 3;
        int t = (v ^ w) + (v | w) * (v - w) + b.j;
        a.j = t;
        return a.i + a.j + t;
    }

    /** The field stored in a loop and read at the top of the next pass. */
    public static int storedInALoop(int n) {
        Box a = new Box();
        int s = 0;
        for (int k = 0; k < (n & 31); k++) {
            s += a.i;
            a.i = s + k;
            s ^= a.i;
        }
        return s + a.i;
    }

    /** A handler that changes the field before the read. */
    public static int handlerChangesTheField(int v) {
        Box a = new Box();
        int[] t = new int[2];
        a.i = v;
        try {
            t[v & 3] = 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            a.i = -v;
        }
        return a.i;
    }

    /** Float values through a field: NaN, signed zeros and infinities read back unchanged. */
    public static float floatStoredAndRead(float x) {
        Box a = new Box();
        a.f = x * 2.0f;
        float y = a.f;
        a.f = -y;
        return a.f + y * 0.5f;
    }

    /** A reference stored and read back, then used (null when the argument is odd). */
    public static int referenceStoredAndRead(int v) {
        Box a = new Box();
        a.next = (v & 1) == 0 ? new Box() : null;
        Box n = a.next;
        if (n == null) {
            return -1;
        }
        n.i = v;
        a.next.j = v + 1;
        return a.next.i + n.j;
    }

    /** A static store between keeps nothing wrong: statics never alias instance fields. */
    public static int staticStoreBetween(int v) {
        Box a = new Box();
        a.i = v;
        shared = v * 5;
        return a.i + shared;
    }

    /** A field loaded twice around a store of another local's object at the same offset. */
    public static int loadsAroundAnAliasStore(int v) {
        Box a = new Box();
        Box b = (v & 1) == 0 ? a : new Box();
        a.i = v;
        int x = a.i * a.i;
        b.i = x + 1;
        return x + a.i * 3 + b.i;
    }

    /** A field loaded, the value changed in its register's local, the field loaded again. */
    public static int loadedValueChangedBeforeTheSecondLoad(int v) {
        Box a = new Box();
        a.j = v;
        int x = a.j;
        x += 5;
        return x * 31 + a.j;
    }

    /** The kernel's shape: each field read right after the store that made it. */
    public static int chainedFields(int n) {
        Box k = new Box();
        for (int i = 0; i < (n & 63); i++) {
            k.i += i;
            k.j ^= k.i;
            k.s += k.j & 7;
        }
        return k.i + k.j + k.s;
    }
}
