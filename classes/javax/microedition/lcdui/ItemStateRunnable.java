/*
 * One scheduled item state notification of a Form, run on the event thread.
 */
package javax.microedition.lcdui;

final class ItemStateRunnable implements Runnable {
    final Form form;
    final Item item;

    ItemStateRunnable(Form form, Item item) {
        this.form = form;
        this.item = item;
    }

    public void run() {
        form.fireItemStateChangedFromRunnable(item, this);
    }
}
