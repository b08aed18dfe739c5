/*
 * The enumeration every item query returns: it walks the store's list one record at a time,
 * reads each record's text into an item, and keeps the next item that passes its filter
 * ready. Any failure of the walk or of a record ends it.
 */
package com.zelk.pim;

import java.io.ByteArrayInputStream;
import java.util.Enumeration;
import java.util.NoSuchElementException;
import javax.microedition.pim.PIMItem;

public final class PimItemEnumeration implements Enumeration {
    private static final int ALL = 0;
    private static final int TEMPLATE = 1;
    private static final int TEXT = 2;
    private static final int CATEGORY = 3;
    private static final int DATES = 4;

    private PIMItemImpl next;
    private final PimListImpl list;
    private final int mode;
    private PIMItemImpl template;
    private String text;
    private String category;
    private int dateField;
    private long rangeStart;
    private long rangeEnd;

    /** Every item. */
    PimItemEnumeration(PimListImpl list) {
        this.list = list;
        this.mode = ALL;
        advance(null);
    }

    /** The items matching a template. */
    PimItemEnumeration(PimListImpl list, PIMItemImpl template) {
        this.list = list;
        this.mode = TEMPLATE;
        this.template = template;
        advance(null);
    }

    /** The items with a text value containing text. */
    PimItemEnumeration(PimListImpl list, String text) {
        this.list = list;
        this.mode = TEXT;
        this.text = text;
        advance(null);
    }

    /** The items of a category (null: without category). */
    PimItemEnumeration(PimListImpl list, String category, boolean byCategory) {
        this.list = list;
        this.mode = CATEGORY;
        this.category = category;
        advance(null);
    }

    /** The to-dos whose first value of dateField lies in [start, end]. */
    PimItemEnumeration(PimListImpl list, int dateField, long start, long end) {
        this.list = list;
        this.mode = DATES;
        this.dateField = dateField;
        this.rangeStart = start;
        this.rangeEnd = end;
        advance(null);
    }

    public boolean hasMoreElements() {
        return next != null;
    }

    public Object nextElement() {
        PIMItemImpl current = next;
        if (current == null) {
            throw new NoSuchElementException();
        }
        advance(current);
        return current;
    }

    /** Loads the next accepted item after position into next (null at the end). */
    private void advance(PIMItemImpl position) {
        PIMItemImpl item = position;
        while (true) {
            byte[] record;
            try {
                record = PimStore.current().nextRecord(list, item);
            } catch (RuntimeException e) {
                record = null;
            }
            item = parseRecord(record);
            next = item;
            if (item == null) {
                return;
            }
            item.modified = false;
            item.list = list;
            if (accept(item)) {
                return;
            }
        }
    }

    /** The first item of a record's text, or null. */
    private PIMItemImpl parseRecord(byte[] record) {
        try {
            if (record == null || record.length < 4) {
                return null;
            }
            int length = ((record[0] & 0xff) << 24) | ((record[1] & 0xff) << 16) | ((record[2] & 0xff) << 8)
                | (record[3] & 0xff);
            if (length <= 0 || length > record.length - 4) {
                return null;
            }
            PIMItem[] items = PIMImpl.readItems(new ByteArrayInputStream(record, 4, length), "UTF-8", list);
            return items.length > 0 ? (PIMItemImpl) items[0] : null;
        } catch (Throwable t) {
            return null;
        }
    }

    /** The filter of the mode. */
    private boolean accept(PIMItemImpl item) {
        switch (mode) {
            case TEMPLATE:
                return item.matchesTemplate(template);
            case TEXT:
                return containsText(item);
            case CATEGORY:
                String[] c = item.getCategories();
                if (category == null) {
                    return c.length == 0;
                }
                for (int i = 0; i < c.length; i++) {
                    if (category.equals(c[i])) {
                        return true;
                    }
                }
                return false;
            case DATES:
                PimFieldValues v = item.findFieldValues(dateField);
                if (!(v instanceof NumberFieldValues) || v.dataType != PIMItem.DATE || v.count == 0) {
                    return false;
                }
                long t = ((NumberFieldValues) v).values[0];
                return rangeStart <= t && t <= rangeEnd;
            default:
                return true;
        }
    }

    /** Whether a string or string-array value of the item contains the text, ignoring case. */
    private boolean containsText(PIMItemImpl item) {
        int[] f = item.getFields();
        for (int i = 0; i < f.length; i++) {
            PimFieldValues v = item.findFieldValues(f[i]);
            if (v instanceof StringFieldValues) {
                StringFieldValues s = (StringFieldValues) v;
                for (int k = 0; k < s.count; k++) {
                    if (s.values[k] != null && PimFieldValues.containsIgnoreCase(s.values[k], text)) {
                        return true;
                    }
                }
            } else if (v instanceof StringArrayFieldValues) {
                StringArrayFieldValues s = (StringArrayFieldValues) v;
                for (int k = 0; k < s.count; k++) {
                    String[] a = s.values[k];
                    for (int e = 0; a != null && e < a.length; e++) {
                        if (a[e] != null && PimFieldValues.containsIgnoreCase(a[e], text)) {
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }
}
