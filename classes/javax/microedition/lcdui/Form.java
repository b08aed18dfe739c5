/*
 * The Screen that holds an ordered list of Items. It keeps the list and its invariants (an
 * item belongs to at most one Form), the horizontal alignment that items without alignment
 * bits inherit from their predecessors, and delivers item state changes to the application's
 * listener on the event thread. While shown, the bridge is its peer and each change reaches
 * the native form between one itemsChanging and one itemsChanged call.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.ChoiceGroupPeer;
import com.zelk.midp.lcdui.DateFieldPeer;
import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.FormPeer;
import com.zelk.midp.lcdui.GaugePeer;
import com.zelk.midp.lcdui.ImageItemPeer;
import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.midp.lcdui.SpacerPeer;
import com.zelk.midp.lcdui.StringItemPeer;
import com.zelk.midp.lcdui.TextFieldPeer;
import com.zelk.system.ObjectList;

public class Form extends Screen {
    /** The alignment the first item inherits; the native form gives LAYOUT_LEFT. */
    static final int DEFAULT_ALIGNMENT = Item.LAYOUT_LEFT;

    ObjectList items;
    ItemStateListener itemStateListener;
    /**
     * The item that had the focus when the Form was shown last: a Form shown again without an
     * item to focus (back from an Alert, another screen, the background) focuses it again.
     */
    Item lastFocus;
    /** The scroll position when the Form left the screen last; MIN_VALUE before that. */
    int lastScroll = Integer.MIN_VALUE;
    FormPeer formListener;
    ChoiceGroupPeer choiceGroupListener;
    DateFieldPeer dateFieldListener;
    GaugePeer gaugeListener;
    ImageItemPeer imageItemListener;
    StringItemPeer stringItemListener;
    TextFieldPeer textFieldListener;
    SpacerPeer spacerListener;
    ItemPeer customItemListener;

    public Form(String title) {
        init(title);
        items = new ObjectList(10, 0);
    }

    public Form(String title, Item[] items) {
        this(title);
        if (items == null) {
            return;
        }
        for (int i = 0; i < items.length; i++) {
            append(items[i]);
        }
    }

    public int append(Image img) {
        if (img == null) {
            throw new NullPointerException();
        }
        return append(new ImageItem(null, img, Item.LAYOUT_DEFAULT, null));
    }

    public int append(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        return append(new StringItem(null, str));
    }

    public int append(Item item) {
        synchronized (Display.lcduiLock) {
            item.checkSetParent(this);
            int index = items.size();
            FormPeer p = formListener;
            if (p != null) {
                p.itemsChanging(this, item, index, 0);
            }
            int oldCurrent = item.getCurrentLayout();
            item.setParent(this);
            items.addElement(item);
            if (p != null) {
                p.itemsChanged(this, item, index, 0);
            }
            applyItemAlignment(item, index, oldCurrent, false);
            return index;
        }
    }

    public void delete(int itemNum) {
        synchronized (Display.lcduiLock) {
            Item item = get(itemNum);
            FormPeer p = formListener;
            if (p != null) {
                p.itemsChanging(this, null, itemNum, 1);
            }
            item.setParent(null);
            items.removeElementAt(itemNum);
            if (p != null) {
                p.itemsChanged(this, null, itemNum, 1);
            }
            if (item.hasExplicitAlignment()) {
                applyAlignmentAt(itemNum, true);
            }
        }
    }

    public void deleteAll() {
        synchronized (Display.lcduiLock) {
            int n = items.size();
            if (n == 0) {
                return;
            }
            FormPeer p = formListener;
            if (p != null) {
                p.itemsChanging(this, null, 0, n);
            }
            for (int i = 0; i < n; i++) {
                ((Item) items.elementAt(i)).setParent(null);
            }
            items.removeAllElements();
            if (p != null) {
                p.itemsChanged(this, null, 0, n);
            }
        }
    }

    public Item get(int itemNum) {
        synchronized (Display.lcduiLock) {
            if (itemNum < 0 || itemNum >= items.size()) {
                throw new ArrayIndexOutOfBoundsException();
            }
            return (Item) items.elementAt(itemNum);
        }
    }

    public void insert(int itemNum, Item item) {
        synchronized (Display.lcduiLock) {
            if (itemNum < 0 || itemNum > items.size()) {
                throw new IndexOutOfBoundsException();
            }
            item.checkSetParent(this);
            FormPeer p = formListener;
            if (p != null) {
                p.itemsChanging(this, item, itemNum, 0);
            }
            int oldCurrent = item.getCurrentLayout();
            item.setParent(this);
            items.insertElementAt(item, itemNum);
            if (p != null) {
                p.itemsChanged(this, item, itemNum, 0);
            }
            applyItemAlignment(item, itemNum, oldCurrent, item.hasExplicitAlignment());
        }
    }

    public void set(int itemNum, Item item) {
        synchronized (Display.lcduiLock) {
            Item old = get(itemNum);
            item.checkSetParent(this);
            FormPeer p = formListener;
            if (p != null) {
                p.itemsChanging(this, item, itemNum, 1);
            }
            int oldCurrent = item.getCurrentLayout();
            item.setParent(this);
            old.setParent(null);
            items.setElementAt(item, itemNum);
            if (p != null) {
                p.itemsChanged(this, item, itemNum, 1);
            }
            applyItemAlignment(item, itemNum, oldCurrent, old.hasExplicitAlignment() || item.hasExplicitAlignment());
        }
    }

    /** The index of item (identity), -1 when absent. */
    int indexOf(Item item) {
        return items.indexOfSame(item, 0);
    }

    public int size() {
        synchronized (Display.lcduiLock) {
            return items.size();
        }
    }

    public void setItemStateListener(ItemStateListener iListener) {
        synchronized (Display.lcduiLock) {
            itemStateListener = iListener;
            FormPeer p = formListener;
            if (p != null) {
                p.setItemStateListener(this, iListener);
            }
        }
    }

    /** Posts the listener call for item to the event thread of the caller's Display. */
    void commitUnread(Display d) {
        for (int i = 0; i < items.size(); i++) {
            Item item = (Item) items.elementAt(i);
            if (item.commitUnread() && itemStateListener != null && d != null) {
                d.requestCallSerially(new ItemStateRunnable(this, item));
            }
        }
    }

    void scheduleItemStateChanged(Item item) {
        Display.getCurrentDisplay().callSerially(new ItemStateRunnable(this, item));
    }

    /** On the event thread: the listener as it is now, told under a catch. */
    void fireItemStateChangedFromRunnable(Item item, Runnable runnable) {
        ItemStateListener l = itemStateListener;
        if (l == null) {
            return;
        }
        try {
            l.itemStateChanged(item);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, l);
        }
    }

    void setFormListener(FormPeer p) {
        synchronized (Display.lcduiLock) {
            formListener = p;
        }
    }

    ChoiceGroupPeer getChoiceGroupListener() {
        return choiceGroupListener;
    }

    void setChoiceGroupListener(ChoiceGroupPeer p) {
        synchronized (Display.lcduiLock) {
            choiceGroupListener = p;
        }
    }

    DateFieldPeer getDateFieldListener() {
        return dateFieldListener;
    }

    void setDateFieldListener(DateFieldPeer p) {
        synchronized (Display.lcduiLock) {
            dateFieldListener = p;
        }
    }

    GaugePeer getGaugeListener() {
        return gaugeListener;
    }

    void setGaugeListener(GaugePeer p) {
        synchronized (Display.lcduiLock) {
            gaugeListener = p;
        }
    }

    ImageItemPeer getImageItemListener() {
        return imageItemListener;
    }

    void setImageItemListener(ImageItemPeer p) {
        synchronized (Display.lcduiLock) {
            imageItemListener = p;
        }
    }

    StringItemPeer getStringItemListener() {
        return stringItemListener;
    }

    void setStringItemListener(StringItemPeer p) {
        synchronized (Display.lcduiLock) {
            stringItemListener = p;
        }
    }

    TextFieldPeer getTextFieldListener() {
        return textFieldListener;
    }

    void setTextFieldListener(TextFieldPeer p) {
        synchronized (Display.lcduiLock) {
            textFieldListener = p;
        }
    }

    SpacerPeer getSpacerListener() {
        return spacerListener;
    }

    void setSpacerListener(SpacerPeer p) {
        synchronized (Display.lcduiLock) {
            spacerListener = p;
        }
    }

    ItemPeer getCustomItemListener() {
        return customItemListener;
    }

    void setCustomItemListener(ItemPeer p) {
        synchronized (Display.lcduiLock) {
            customItemListener = p;
        }
    }

    /**
     * Became invisible (replaced, or its Display left the screen): the native window sends no
     * hide event for items it simply stops showing, so the custom items that were shown hear
     * hideNotify here. Called without the lock; the callbacks run after it.
     */
    void hide() {
        super.hide();
        CustomItem[] shown = null;
        int n = 0;
        synchronized (Display.lcduiLock) {
            for (int i = 0; i < items.size(); i++) {
                Object o = items.elementAt(i);
                if (o instanceof CustomItem && ((CustomItem) o).visible) {
                    if (shown == null) {
                        shown = new CustomItem[items.size()];
                    }
                    shown[n++] = (CustomItem) o;
                }
            }
        }
        for (int i = 0; i < n; i++) {
            shown[i].fireHideNotify();
        }
    }

    /** Item.setLayout changed item's directives; the caller holds the lock. */
    void updateItemAlignments(Item item, int oldCurrentLayout, boolean propagate) {
        applyItemAlignment(item, indexOf(item), oldCurrentLayout, propagate);
    }

    DisplayablePeer getDisplayableListener() {
        return formListener;
    }

    /**
     * Recomputes item's inherited alignment at index, tells its peer when its current layout
     * changed, and with propagate carries the value on to the following items that inherit.
     */
    void applyItemAlignment(Item item, int index, int oldCurrentLayout, boolean propagate) {
        int alignment = item.getExplicitAlignment();
        if (alignment == 0) {
            alignment = index > 0 ? ((Item) items.elementAt(index - 1)).effectiveAlignment : DEFAULT_ALIGNMENT;
        }
        item.effectiveAlignment = alignment;
        int now = item.getCurrentLayout();
        if (now != oldCurrentLayout) {
            ItemPeer p = item.getItemListener();
            if (p != null) {
                p.setLayout(item, now);
            }
        }
        if (!propagate) {
            return;
        }
        for (int i = index + 1; i < items.size(); i++) {
            Item next = (Item) items.elementAt(i);
            if (next.hasExplicitAlignment() || next.effectiveAlignment == alignment) {
                break;
            }
            next.effectiveAlignment = alignment;
            ItemPeer p = next.getItemListener();
            if (p != null) {
                p.setLayout(next, next.getCurrentLayout());
            }
        }
    }

    /** Re-applies the alignment of the item now at index (after a delete). */
    void applyAlignmentAt(int index, boolean propagate) {
        if (index == items.size()) {
            return;
        }
        Item item = (Item) items.elementAt(index);
        applyItemAlignment(item, index, item.getCurrentLayout(), propagate);
    }
}
