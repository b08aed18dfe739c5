/*
 * A start class for checking the runtime's start before the application manager exists:
 * prints its arguments through System.out in one line, and with an argument "throw" then
 * lets an exception escape from two calls deep, so that the uncaught report shows the
 * methods it passed.
 */
package com.zelk.system;

public final class StartCheck {
    /** No instances. */
    private StartCheck() {
    }

    /** Prints "start arguments:" and " [argument]" per argument; throws on "throw". */
    public static void main(String[] args) {
        StringBuffer line = new StringBuffer("start arguments:");
        for (int i = 0; i < args.length; i++) {
            line.append(" [").append(args[i]).append(']');
        }
        System.out.println(line.toString());
        for (int i = 0; i < args.length; i++) {
            if ("throw".equals(args[i])) {
                outer();
            }
        }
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
