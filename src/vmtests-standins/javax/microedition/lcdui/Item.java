/* Stand-in (test image): the Form item base, as far as suites call it. */
package javax.microedition.lcdui;

public abstract class Item {
    String label;

    Item(String label) {
        this.label = label;
    }

    public String getLabel() {
        return label;
    }
}
