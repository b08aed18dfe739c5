/*
 * The application manager's native request hook: code 10 hands a "tel:", "http:" or "https:"
 * URL to the platform (the main window places the call, or opens the browser once the user
 * agrees) and answers 9; any other URL or code answers 0 and the manager goes on itself.
 */
package com.zelk.net;

public final class PlatformRequests {
    /** The platform request code. */
    public static final int PLATFORM_REQUEST = 10;
    /** The answer: handed to the platform. */
    public static final int HANDLED = 9;
    /** The answer: handed to the platform, which needs the MIDlet to exit first. */
    public static final int HANDLED_EXIT_FIRST = 10;

    /** No instances. */
    private PlatformRequests() {
    }

    /** Hands a URL to the platform: HANDLED, or 0 when the platform does not take it. */
    public static int platformRequest(String url) {
        return nativeRequest(PLATFORM_REQUEST, 0, url);
    }

    /** The native request of the code with its sub-code and argument. */
    public static native int nativeRequest(int code, int subCode, Object argument);
}
