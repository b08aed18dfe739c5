/*
 * A timed task as its scheduler sees it: it can be cancelled.
 */
package com.zelk.midp.lcdui;

public interface UiTimer {
    void cancel();
}
