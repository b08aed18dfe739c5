/*
 * A start class for checking the runtime's start before the application manager exists:
 * prints its arguments through System.out in one line; with an argument "throw" it then
 * lets an exception escape from two calls deep, so that the uncaught report shows the
 * methods it passed, and with "exit" and a number it ends the Java side with that exit code
 * (1, 2 and 5 start it again, without arguments).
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
            if ("exit".equals(args[i]) && i + 1 < args.length) {
                System.exit(Integer.parseInt(args[i + 1]));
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
