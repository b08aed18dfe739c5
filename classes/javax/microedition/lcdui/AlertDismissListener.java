/*
 * An Alert's own command listener: any command returns the Display to the screen that
 * Display.setCurrent recorded for after the Alert.
 */
package javax.microedition.lcdui;

final class AlertDismissListener implements CommandListener {
    final Alert alert;

    AlertDismissListener(Alert alert) {
        this.alert = alert;
    }

    public void commandAction(Command c, Displayable d) {
        alert.showNextScreen();
    }
}
