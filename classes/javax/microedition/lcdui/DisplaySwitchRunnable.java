/*
 * The one Runnable a Display posts to its event thread: its run performs the pending switch
 * and the queued serial calls.
 */
package javax.microedition.lcdui;

final class DisplaySwitchRunnable implements Runnable {
    private final Display display;

    DisplaySwitchRunnable(Display d) {
        display = d;
    }

    public void run() {
        display.handleEvents();
    }
}
