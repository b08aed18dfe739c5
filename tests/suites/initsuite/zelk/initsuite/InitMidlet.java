/*
 * A MIDlet compiled on the device whose classes' static initialisers fail or need each other.
 * Each failing class is used five times, each time in another way (new, a static read, a
 * static write, a static call, Class.forName), the later uses inside the handler of the first,
 * as code that reports a failure does; the MIDlet prints what each use threw and how often the
 * initialiser ran. A pair of classes whose initialisers read each other's statics prints what
 * each saw. One line per case, then the MIDlet ends itself.
 */
package zelk.initsuite;

import javax.microedition.midlet.MIDlet;

public class InitMidlet extends MIDlet {
    /** The failing cases: a non-Error, an Error of its own, a stack overflow, a failing superclass. */
    static final String[] CASES = {"exception", "own error", "overflow", "superclass"};
    /** The classes each case uses. */
    static final String[] CLASS_NAMES = {"Thrower", "OwnError", "Overflowing", "FailingChild"};
    /** The ways of using a class, one per use, in turn. */
    static final int USES = 5;
    /** How often each case's initialiser ran, counted outside the failing classes. */
    static int[] runs = new int[CASES.length];
    /** How often the failing superclass's and the cycle's initialisers ran. */
    static int parentRuns;
    static int cycleARuns;
    static int cycleBRuns;
    /** Where uses put what they read. */
    static int sink;

    /** Uses case k's class in way w (0 new, 1 read, 2 write, 3 call, 4 Class.forName). */
    private static void use(int k, int w) throws ClassNotFoundException {
        if (w == 4) {
            Class.forName("zelk.initsuite." + CLASS_NAMES[k]);
        } else if (k == 0) {
            useThrower(w);
        } else if (k == 1) {
            useOwnError(w);
        } else if (k == 2) {
            useOverflowing(w);
        } else {
            useChild(w);
        }
    }

    /** Thrower in way w (0 to 3). */
    private static void useThrower(int w) {
        if (w == 0) {
            new Thrower();
        } else if (w == 1) {
            sink = Thrower.value;
        } else if (w == 2) {
            Thrower.value = 5;
        } else {
            Thrower.touch();
        }
    }

    /** OwnError in way w (0 to 3). */
    private static void useOwnError(int w) {
        if (w == 0) {
            new OwnError();
        } else if (w == 1) {
            sink = OwnError.value;
        } else if (w == 2) {
            OwnError.value = 5;
        } else {
            OwnError.touch();
        }
    }

    /** Overflowing in way w (0 to 3). */
    private static void useOverflowing(int w) {
        if (w == 0) {
            new Overflowing();
        } else if (w == 1) {
            sink = Overflowing.value;
        } else if (w == 2) {
            Overflowing.value = 5;
        } else {
            Overflowing.touch();
        }
    }

    /** FailingChild in way w (0 to 3). */
    private static void useChild(int w) {
        if (w == 0) {
            new FailingChild();
        } else if (w == 1) {
            sink = FailingChild.value;
        } else if (w == 2) {
            FailingChild.value = 5;
        } else {
            FailingChild.touch();
        }
    }

    /** The class name of t, with its message when it has one. */
    private static String describe(Throwable t) {
        String m = t.getMessage();
        return t.getClass().getName() + (m == null ? "" : "(" + m + ")");
    }

    /** What the uses of case k threw, in order; the first use in the way numbered k. */
    private static String uses(int k) {
        StringBuffer b = new StringBuffer();
        try {
            use(k, k % USES);
            b.append("nothing");
        } catch (Throwable first) {
            b.append(describe(first));
            for (int i = 1; i < USES; i++) {
                b.append(", ");
                try {
                    use(k, (k + i) % USES);
                    b.append("nothing");
                } catch (Throwable t) {
                    b.append(describe(t));
                }
            }
        }
        return b.toString();
    }

    /** What a use of the failing superclass itself throws. */
    private static String parentUse() {
        try {
            sink = FailingParent.parentValue;
            return "nothing";
        } catch (Throwable t) {
            return describe(t);
        }
    }

    protected void startApp() {
        for (int k = 0; k < CASES.length; k++) {
            String line = uses(k);
            System.out.println("init: " + CASES[k] + ": " + line + "; runs " + runs[k]);
        }
        System.out.println("init: superclass itself: " + parentUse() + "; runs " + parentRuns);
        // The cycle starts at CycleA; CycleB's initialiser then sees CycleA half done.
        int a = CycleA.after;
        System.out.println("init: cycle: A " + CycleA.before + " " + CycleA.fromB + " " + a + ", B "
            + CycleB.sawBefore + " " + CycleB.sawAfter + "; runs " + cycleARuns + " " + cycleBRuns);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
