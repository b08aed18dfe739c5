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

    public static int countedLoopOverItsLength(int n) {
        int len = n & 63;
        int[] a = new int[len];
        for (int i = 0; i < len; i++) {
            a[i] = i * n;
        }
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s = s * 31 + a[i];
        }
        return s;
    }

    public static int arrayReplacedByAShorterOneInTheLoop(int n) {
        int len = (n & 15) + 4;
        int[] a = new int[len];
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                if (i == (n & 3)) {
                    a = new int[1];
                }
                a[i] = i;
                s += a[i] + 1;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int arrayLocalReassignedBeforeTheCheck(int n) {
        int[] a = new int[(n & 7) + 4];
        int[] b = new int[2];
        int s = 0;
        try {
            for (int i = 0; i < a.length; i++) {
                s += a[i];
                if (i == 2) {
                    int[] t = a;
                    a = b;
                    b = t;
                }
                s += a[i] + 2;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int indexMovedInsideTheBody(int n) {
        int[] a = new int[8];
        int s = 0;
        try {
            for (int i = 0; i < a.length; i++) {
                if (i == (n & 3)) {
                    i = i + (n & 12);
                }
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int indexStartsNegative(int n) {
        int[] a = new int[4];
        int s = 0;
        try {
            for (int i = -2; i < a.length; i++) {
                s += a[i] + 1;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        try {
            for (int i = n; i < a.length; i++) {
                s += a[i] + 1;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 2000;
        }
        return s;
    }

    public static int indexIncrementedInAnInnerLoop(int n) {
        int[] a = new int[(n & 7) + 1];
        int s = 0;
        try {
            for (int i = 0; i < a.length;) {
                do {
                    i++;
                } while ((i & 3) != 0);
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int indexIncrementedInAnInnerLoopAfterItsUse(int n) {
        int[] a = new int[(n & 7) + 1];
        int s = 0;
        try {
            for (int i = 0; i < a.length;) {
                int k = 0;
                while (k < 3) {
                    s += a[i] * 3 + k;
                    i++;
                    k++;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int handlerInTheLoopMovesTheIndex(int n) {
        int[] a = new int[6];
        int s = 0;
        try {
            for (int i = 0; i < a.length; i++) {
                try {
                    s += a[i];
                    if (i == (n & 3)) {
                        throw new IllegalStateException();
                    }
                } catch (IllegalStateException e) {
                    i++;
                    s += a[i] * 3 + 7;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int handlerOutsideReentersTheLoop(int n) {
        int[] a = new int[5];
        int i = 0;
        int s = 0;
        int rounds = 0;
        while (rounds < 3) {
            try {
                for (; i < a.length; i++) {
                    a[i] += i;
                    s += a[i];
                    if (s > (n & 15)) {
                        throw new IllegalArgumentException();
                    }
                }
                rounds = 3;
            } catch (IllegalArgumentException e) {
                i += 2;
                rounds++;
            }
        }
        try {
            s += a[i - 1];
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    static int[] shared = new int[8];

    static void shrinkShared(int i) {
        if (i == 2) {
            shared = new int[3];
        }
    }

    public static int fieldArrayShrunkByACall(int n) {
        shared = new int[8];
        int s = 0;
        try {
            for (int i = 0; i < 8; i++) {
                s += shared[i] + i;
                shrinkShared(i + (n & 1));
                shared[i] = s;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int lengthLocalStoredAfterTheArrayIsMade(int n) {
        int len = (n & 7) + 1;
        int[] a = new int[len];
        len = len + (n & 8);
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                s += a[i] + 1;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int lengthOfAMultiArray(int n) {
        int rows = (n & 7) + 1;
        int cols = (n >>> 3 & 3) + 1;
        int[][] m = new int[rows][cols];
        int s = 0;
        for (int i = 0; i < rows; i++) {
            int[] r = m[i];
            for (int j = 0; j < cols; j++) {
                r[j] = i * j + 1;
            }
            s += r.length;
        }
        for (int i = 0; i < rows; i++) {
            s = s * 7 + m[i][cols - 1];
        }
        return s;
    }

    public static int countingDownOverTheLength(int n) {
        int[] a = new int[n & 7];
        for (int i = 0; i < a.length; i++) {
            a[i] = i * 3 + n;
        }
        int s = 0;
        for (int i = a.length - 1; i >= 0; i--) {
            s = s * 5 + a[i];
            a[i] = s;
        }
        return s + a.length;
    }

    public static int countingDownOverAnArrayReplacedByAShorterOne(int n) {
        int[] a = new int[(n & 7) + 4];
        int s = 0;
        try {
            for (int i = a.length - 1; i >= 0; i--) {
                s += a[i] + i;
                if (i == (n >>> 3 & 3) + 2) {
                    a = new int[2];
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownWithTheIndexRaisedInTheBody(int n) {
        int[] a = new int[6];
        int s = 0;
        int raised = 0;
        try {
            for (int i = a.length - 1; i >= 0; i--) {
                s += a[i] + i;
                if (raised == 0 && i == (n & 3)) {
                    i += 3 + (n >>> 2 & 3);
                    raised = 1;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownFromALengthStoredBeforeTheArrayChanges(int n) {
        int[] a = new int[(n & 7) + 3];
        int[] b = a;
        int s = 0;
        try {
            int i = b.length - 1;
            a = new int[n >>> 3 & 3];
            for (; i >= 0; i--) {
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownReenteredFromAHandler(int n) {
        int[] a = new int[4];
        int s = 0;
        int rounds = 0;
        int i = a.length - 1;
        while (rounds < 3) {
            try {
                for (; i >= 0; i--) {
                    s += a[i] + i;
                    if (s > (n & 15)) {
                        throw new IllegalStateException();
                    }
                }
                rounds = 3;
            } catch (IllegalStateException e) {
                i += 2;
                rounds++;
            }
        }
        try {
            s += a[i + 3];
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownFromAnEntryThatSkipsTheStart(int n) {
        int[] a = new int[4];
        int s = 0;
        int i = a.length - 1;
        if ((n & 1) != 0) {
            i = 4 + (n >>> 1 & 3);
        }
        try {
            for (; i >= 0; i--) {
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownFromTwoStartsThatMeet(int n) {
        int[] a = new int[5];
        int s = 0;
        int i;
        if ((n & 1) != 0) {
            i = 5 + (n >>> 1 & 3);
        } else {
            i = a.length - 1;
        }
        try {
            for (; i >= 0; i--) {
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    public static int countingDownFromAChoiceOfStarts(int n) {
        int[] a = new int[5];
        int s = 0;
        try {
            for (int i = (n & 1) != 0 ? 5 + (n >>> 1 & 3) : a.length - 1; i >= 0; i--) {
                s += a[i] + i;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    static final class Box {
        int value;
    }
}
