/*
 * Stand-in (test image): a Form that only holds its items; the bridge cannot show it, so a
 * run that sets it current fails.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.DisplayablePeer;

public class Form extends Displayable {
    private final Item[] items;

    public Form(String title, Item[] items) {
        setTitle(title);
        this.items = items == null ? new Item[0] : items;
    }

    public Item get(int index) {
        return items[index];
    }

    public int size() {
        return items.length;
    }

    DisplayablePeer getDisplayableListener() {
        return null;
    }
}
