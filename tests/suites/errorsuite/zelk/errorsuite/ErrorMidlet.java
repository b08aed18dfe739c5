/*
 * A MIDlet compiled on the device that provokes the errors the runtime raises by itself in
 * suite code, a recursion without end, a call of a library method that applications cannot
 * reach and a call of a method its JAR does not have (the test renames it in Helper's class
 * file), and catches each by the API class it belongs to and by Throwable; it prints one line
 * per case and ends itself. It also prints a line holding U+0000, which must reach the console
 * whole.
 */
package zelk.errorsuite;

import javax.microedition.midlet.MIDlet;

public class ErrorMidlet extends MIDlet {
    private int deepest;

    /** Recurses until the stack runs out. */
    private int recurse(int depth) {
        deepest = depth;
        return recurse(depth + 1) + 1;
    }

    /** The first of the clauses OutOfMemoryError, Error and Throwable that catches case k. */
    private String caughtBy(int k) {
        try {
            raise(k);
            return "nothing";
        } catch (OutOfMemoryError e) {
            return "OutOfMemoryError";
        } catch (Error e) {
            return "Error";
        } catch (Throwable t) {
            return "Throwable";
        }
    }

    /** Whether case k is caught by a handler for Throwable alone. */
    private boolean caughtByThrowable(int k) {
        try {
            raise(k);
        } catch (Throwable t) {
            return true;
        }
        return false;
    }

    /** What case k throws, or null. */
    private Throwable raised(int k) {
        try {
            raise(k);
        } catch (Throwable t) {
            return t;
        }
        return null;
    }

    /** Raises case k: 0 the recursion, 1 a method hidden from applications, 2 a missing one. */
    private void raise(int k) {
        if (k == 0) {
            recurse(0);
        } else if (k == 1) {
            com.zelk.system.TextUtil.equalsIgnoreCaseAscii("a", "A");
        } else {
            Helper.linkMe();
        }
    }

    protected void startApp() {
        String[] names = {"recursion", "hidden method", "missing method"};
        for (int k = 0; k < names.length; k++) {
            for (int round = 0; round < 2; round++) {
                System.out.println("errors: " + names[k] + " round " + round + " caught by "
                    + caughtBy(k) + ", by Throwable " + caughtByThrowable(k));
            }
            Throwable t = raised(k);
            System.out.println("errors: " + names[k] + " raises " + (t == null ? "nothing" : t.getClass().getName()));
        }
        System.out.println("errors: recursion reached depth " + (deepest > 100 ? "above 100" : "" + deepest));
        System.out.println("errors: before\u0000after");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
