/*
 * The pending timeout of a shown Alert, a task of its Display's event thread.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.UiTask;

final class AlertTimeoutTask implements UiTask {
    final Alert alert;

    AlertTimeoutTask(Alert alert) {
        this.alert = alert;
    }

    public void run() {
        alert.dismissByTimeout();
    }

    public void cancelled() {
    }
}
