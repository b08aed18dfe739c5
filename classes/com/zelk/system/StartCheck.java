/*
 * A start class for checking the runtime's start before the application manager exists:
 * prints one line through System.out, or with the argument "throw" lets an exception escape
 * from two calls deep so that the uncaught report shows the methods it passed.
 */
package com.zelk.system;

public final class StartCheck {
    /** No instances. */
    private StartCheck() {
    }

    /** Prints the greeting line, or throws when the first argument is "throw". */
    public static void main(String[] args) {
        if (args != null && args.length > 0 && "throw".equals(args[0])) {
            outer();
        }
        System.out.println("start class running with " + (args == null ? 0 : args.length) + " arguments");
    }

    /** Calls inner, so that the trace has two methods of this class. */
    private static void outer() {
        inner();
    }

    /** Throws the exception the check expects in the uncaught report. */
    private static void inner() {
        throw new IllegalStateException("thrown by the start check");
    }
}
