/* The media classes' internal failure; players turn it into MediaException. */
package com.zelk.media;

public class MediaFailure extends Exception {
    /** Reserved; nothing sets it. */
    public boolean flag;

    /** A failure without a message. */
    public MediaFailure() {
        super();
    }

    /** A failure with a message. */
    public MediaFailure(String message) {
        super(message);
    }

    /** The failure's message, or what failed when it has none, so that no MediaException made from it is without words. */
    public String messageOr(String what) {
        String m = getMessage();
        return m != null && m.length() > 0 ? m : what;
    }
}
