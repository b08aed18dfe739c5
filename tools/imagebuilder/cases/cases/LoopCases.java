/* Loops whose null checks could be left out after the first iteration, and the ones that must stay. */
package cases;

public class LoopCases {
    public static int arrayBecomesNullInTheLoop(int n) {
        int[] a = new int[4];
        int s = 0;
        try {
            for (int i = 0; i < 10; i++) {
                s += a[i & 3] + i;
                a[i & 3] = i;
                if (i == (n & 15)) {
                    a = null;
                }
            }
        } catch (NullPointerException e) {
            s += 1000;
        }
        return s;
    }

    public static int nullOnOneEntryPath(int n) {
        int[] a = (n & 1) == 0 ? new int[4] : null;
        int s = 0;
        try {
            for (int i = 0; i < 4; i++) {
                s += a[i] + 1;
            }
        } catch (NullPointerException e) {
            s += 1000;
        }
        return s;
    }

    public static int handlerInsideTheLoop(int n) {
        int[] a = new int[(n & 7) + 1];
        int s = 0;
        for (int i = 0; i < 10; i++) {
            try {
                s += a[i] + i;
                a[i] = s;
            } catch (ArrayIndexOutOfBoundsException e) {
                s += a.length * 7;
            }
        }
        return s;
    }

    public static int innerLoopOverRowsThatMayBeNull(int n) {
        int[][] m = new int[4][];
        for (int i = 0; i < 4; i++) {
            m[i] = i == (n & 3) ? null : new int[] {i, i + 1, i + 2};
        }
        int s = 0;
        for (int i = 0; i < 4; i++) {
            int[] row = m[i];
            try {
                for (int j = 0; j < 3; j++) {
                    s += row[j];
                }
            } catch (NullPointerException e) {
                s += 1000;
            }
        }
        return s;
    }

    public static int freshRowPerOuterIteration(int n) {
        int s = 0;
        for (int i = 0; i < (n & 7) + 2; i++) {
            int[] row = new int[i + 1];
            for (int j = 0; j < row.length; j++) {
                row[j] = i * j;
                s += row[j];
            }
            if (i == 3) {
                row = null;
            }
            try {
                s += row.length;
            } catch (NullPointerException e) {
                s += 100;
            }
        }
        return s;
    }

    public static int objectFieldsInALoop(int n) {
        Box b = new Box();
        Box other = (n & 2) == 0 ? new Box() : null;
        int s = 0;
        try {
            for (int i = 0; i < 8; i++) {
                b.value += i;
                s += b.value;
                other.value = s;
            }
        } catch (NullPointerException e) {
            s += 1000;
        }
        return s + b.value;
    }

    static final class Box {
        int value;
    }
}
