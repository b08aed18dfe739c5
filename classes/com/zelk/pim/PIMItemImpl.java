/*
 * The common part of contacts, events and to-dos: one value store per field the list
 * supports, categories with pending changes, the store identifier and revision, and the
 * commit. Every field operation checks the field (valid, supported, of the operation's type),
 * the value, and reduces the attributes to those the list supports.
 */
package com.zelk.pim;

import com.zelk.system.ObjectList;
import java.util.Date;
import java.util.Vector;
import javax.microedition.pim.Contact;
import javax.microedition.pim.Event;
import javax.microedition.pim.FieldFullException;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.PIMList;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.UnsupportedFieldException;

public abstract class PIMItemImpl implements PIMItem {
    public long revision = -1;
    public String uid;
    Vector categories = new Vector(10);
    ObjectList removedCategories = new ObjectList(10, 0);
    ObjectList addedCategories = new ObjectList(10, 0);
    public PimFieldValues[] values;
    boolean modified = true;
    int mode;
    PimListImpl list;
    /** The kind's UID and revision field ids. */
    private final int uidFieldId;
    private final int revisionFieldId;

    /** A new item of a list (or of none), with its kind's UID and revision field ids. */
    PIMItemImpl(PimListImpl list, int uidField, int revisionField) {
        this.list = list;
        this.uidFieldId = uidField;
        this.revisionFieldId = revisionField;
        if (list != null) {
            int[] f = list.fields;
            values = new PimFieldValues[f.length];
            int kind = list.type;
            for (int i = 0; i < f.length; i++) {
                int dataType = PimListImpl.fieldDataType(kind, f[i]);
                int arraySize = dataType == STRING_ARRAY ? list.stringArraySize(f[i]) : 0;
                values[i] = PimFieldValues.make(dataType, f[i], list.rawMaxValues(f[i]), arraySize);
            }
        }
    }

    /** The list type of the item's interface. */
    final int kind() {
        if (this instanceof Contact) {
            return PIM.CONTACT_LIST;
        }
        return this instanceof Event ? PIM.EVENT_LIST : PIM.TODO_LIST;
    }

    /** The store of a field, or null. */
    public final PimFieldValues findFieldValues(int field) {
        if (values != null) {
            for (int i = 0; i < values.length; i++) {
                if (values[i] != null && values[i].field == field) {
                    return values[i];
                }
            }
        }
        return null;
    }

    /** The store of a valid, supported field of the operation's data type. */
    private PimFieldValues store(int field, int dataType, String unsupported) {
        PimListImpl.checkFieldValid(kind(), field);
        PimFieldValues v = findFieldValues(field);
        if (v == null) {
            throw new UnsupportedFieldException(unsupported);
        }
        if (PimListImpl.fieldDataType(kind(), field) != dataType) {
            throw new IllegalArgumentException("Incorrect data type");
        }
        return v;
    }

    /** The store of a valid, supported field of the operation's data type. */
    private PimFieldValues store(int field, int dataType) {
        return store(field, dataType, "Field is not supported");
    }

    /** The store of a valid, supported field of any type. */
    private PimFieldValues anyStore(int field) {
        PimListImpl.checkFieldValid(kind(), field);
        PimFieldValues v = findFieldValues(field);
        if (v == null) {
            throw new UnsupportedFieldException("Field is not supported");
        }
        return v;
    }

    /** The list, or null. */
    public PIMList getPIMList() {
        return list;
    }

    /** Whether the item changed since it was read or committed. */
    public boolean isModified() {
        return modified;
    }

    /** The fields holding values, in the list's order. */
    public int[] getFields() {
        if (values == null) {
            return new int[0];
        }
        int n = 0;
        for (int i = 0; i < values.length; i++) {
            if (values[i] != null && values[i].count > 0) {
                n++;
            }
        }
        int[] r = new int[n];
        n = 0;
        for (int i = 0; i < values.length; i++) {
            if (values[i] != null && values[i].count > 0) {
                r[n++] = values[i].field;
            }
        }
        return r;
    }

    /** Bits of attributes the list supports for the field. */
    int filterAttributes(int attributes, int field) {
        if (list == null) {
            return 0;
        }
        int[] a;
        try {
            a = list.getSupportedAttributes(field);
        } catch (RuntimeException e) {
            return 0;
        }
        int mask = 0;
        for (int i = 0; i < a.length; i++) {
            mask |= a[i];
        }
        return attributes & mask;
    }

    /** Whether field is the kind's revision field. */
    final boolean isRevisionField(int field) {
        return field == revisionFieldId;
    }

    /** Whether field is the kind's UID field. */
    final boolean isUidField(int field) {
        return field == uidFieldId;
    }

    /** The list's maximum for a field, for the full-field checks. */
    private int listMax(int field) {
        return list == null ? Integer.MAX_VALUE : list.rawMaxValues(field);
    }

    /** The binary argument checks. */
    private static void checkBinary(byte[] value, int offset, int length) {
        if (value == null) {
            throw new NullPointerException("Binary field value should not be null");
        }
        if (offset < 0) {
            throw new IllegalArgumentException("Negative offset");
        }
        if (offset >= value.length) {
            throw new IllegalArgumentException("Offset out of range");
        }
        if (length < 1) {
            throw new IllegalArgumentException("Length must be at least 1");
        }
        if (offset + length > value.length || offset + length < 0) {
            throw new IllegalArgumentException("offset + length must be <= array length");
        }
    }

    public byte[] getBinary(int field, int index) {
        return ((BinaryFieldValues) store(field, BINARY)).get(index);
    }

    public void addBinary(int field, int attributes, byte[] value, int offset, int length) {
        BinaryFieldValues v = (BinaryFieldValues) store(field, BINARY);
        checkBinary(value, offset, length);
        v.add(filter(attributes, field, v, -1), value, offset, length);
        modified = true;
    }

    public void setBinary(int field, int index, int attributes, byte[] value, int offset, int length) {
        BinaryFieldValues v = (BinaryFieldValues) store(field, BINARY);
        checkBinary(value, offset, length);
        v.set(index, filter(attributes, field, v, index), value, offset, length);
        modified = true;
    }

    public long getDate(int field, int index) {
        return ((NumberFieldValues) store(field, DATE)).get(index);
    }

    public void addDate(int field, int attributes, long value) {
        NumberFieldValues v = (NumberFieldValues) store(field, DATE);
        if (isRevisionField(field) && revision > 0) {
            if (v.count == listMax(field)) {
                throw new FieldFullException();
            }
            throw readOnlyRevision();
        }
        v.add(filter(attributes, field, v, -1), value);
        modified = true;
    }

    public void setDate(int field, int index, int attributes, long value) {
        NumberFieldValues v = (NumberFieldValues) store(field, DATE);
        if (isRevisionField(field) && revision > 0) {
            throw readOnlyRevision();
        }
        v.set(index, filter(attributes, field, v, index), value);
        modified = true;
    }

    /** The revision field cannot change after the first commit. */
    private static IllegalArgumentException readOnlyRevision() {
        return new IllegalArgumentException("Revision is read-onlyafter the first commit");
    }

    public int getInt(int field, int index) {
        return (int) ((NumberFieldValues) store(field, INT)).get(index);
    }

    public void addInt(int field, int attributes, int value) {
        NumberFieldValues v = (NumberFieldValues) store(field, INT);
        checkInt(field, value);
        v.add(filter(attributes, field, v, -1), value);
        modified = true;
    }

    public void setInt(int field, int index, int attributes, int value) {
        NumberFieldValues v = (NumberFieldValues) store(field, INT);
        checkInt(field, value);
        v.set(index, filter(attributes, field, v, index), value);
        modified = true;
    }

    /** CLASS takes the three class values, a to-do's PRIORITY 0..9. */
    private void checkInt(int field, int value) {
        int k = kind();
        int classField = k == PIM.CONTACT_LIST ? Contact.CLASS : k == PIM.EVENT_LIST ? Event.CLASS : ToDo.CLASS;
        if (field == classField && (value < Contact.CLASS_CONFIDENTIAL || value > Contact.CLASS_PUBLIC)) {
            throw new IllegalArgumentException("Invalid CLASS value");
        }
        if (k == PIM.TODO_LIST && field == ToDo.PRIORITY && (value < 0 || value > 9)) {
            throw new IllegalArgumentException("Invalid Priority value");
        }
    }

    public String getString(int field, int index) {
        return ((StringFieldValues) store(field, STRING)).get(index);
    }

    public void addString(int field, int attributes, String value) {
        PimListImpl.checkFieldValid(kind(), field);
        if (value == null) {
            throw new NullPointerException("value is null");
        }
        StringFieldValues v = (StringFieldValues) store(field, STRING, "STR Field is not supported");
        if (isUidField(field) && uid != null) {
            if (v.count == listMax(field)) {
                throw new FieldFullException();
            }
            throw new IllegalArgumentException("Cannot add UID");
        }
        v.add(filter(attributes, field, v, -1), value);
        modified = true;
    }

    public void setString(int field, int index, int attributes, String value) {
        PimListImpl.checkFieldValid(kind(), field);
        if (value == null) {
            throw new NullPointerException("value is null");
        }
        StringFieldValues v = (StringFieldValues) store(field, STRING);
        if (isUidField(field) && uid != null) {
            throw new IllegalArgumentException("Cannot set UID");
        }
        v.set(index, filter(attributes, field, v, index), value);
        modified = true;
    }

    public boolean getBoolean(int field, int index) {
        return ((BooleanFieldValues) store(field, BOOLEAN)).get(index);
    }

    public void addBoolean(int field, int attributes, boolean value) {
        BooleanFieldValues v = (BooleanFieldValues) store(field, BOOLEAN);
        v.add(filter(attributes, field, v, -1), value);
        modified = true;
    }

    public void setBoolean(int field, int index, int attributes, boolean value) {
        BooleanFieldValues v = (BooleanFieldValues) store(field, BOOLEAN);
        v.set(index, filter(attributes, field, v, index), value);
        modified = true;
    }

    public String[] getStringArray(int field, int index) {
        return ((StringArrayFieldValues) store(field, STRING_ARRAY)).get(index);
    }

    public void addStringArray(int field, int attributes, String[] value) {
        StringArrayFieldValues v = (StringArrayFieldValues) store(field, STRING_ARRAY);
        dropUnsupportedElements(field, value);
        v.add(filter(attributes, field, v, -1), value);
        modified = true;
    }

    public void setStringArray(int field, int index, int attributes, String[] value) {
        StringArrayFieldValues v = (StringArrayFieldValues) store(field, STRING_ARRAY);
        dropUnsupportedElements(field, value);
        v.set(index, filter(attributes, field, v, index), value);
        modified = true;
    }

    /** Elements the list does not support become null. */
    private void dropUnsupportedElements(int field, String[] value) {
        if (value == null || list == null) {
            return;
        }
        for (int i = 0; i < value.length; i++) {
            if (!list.isSupportedArrayElement(field, i)) {
                value[i] = null;
            }
        }
    }

    /** The supported attribute bits, with the kind's own adjustments (one preferred value). */
    int filter(int attributes, int field, PimFieldValues v, int replacing) {
        return filterAttributes(attributes, field);
    }

    public int countValues(int field) {
        return anyStore(field).count;
    }

    public void removeValue(int field, int index) {
        PimFieldValues v = anyStore(field);
        if (index < 0 || index >= v.count) {
            throw new IndexOutOfBoundsException();
        }
        if (isUidField(field) && uid != null) {
            throw new IllegalArgumentException("Cannot remove UID");
        }
        if (isRevisionField(field) && revision > 0) {
            throw readOnlyRevision();
        }
        v.remove(index);
        modified = true;
    }

    public int getAttributes(int field, int index) {
        return anyStore(field).attributesOf(index);
    }

    /** Writes id as the UID value (added, or replacing value 0). */
    public void setUidValue(String id) {
        int field = uidField();
        PimFieldValues v = findFieldValues(field);
        if (v instanceof StringFieldValues) {
            StringFieldValues s = (StringFieldValues) v;
            if (s.count == 0) {
                s.add(0, id);
            } else {
                s.set(0, 0, id);
            }
        }
    }

    /** Writes time as the revision value (added, or replacing value 0). */
    public void setRevisionValue(long time) {
        int field = revisionField();
        PimFieldValues v = findFieldValues(field);
        if (v instanceof NumberFieldValues && v.dataType == DATE) {
            NumberFieldValues d = (NumberFieldValues) v;
            if (d.count == 0) {
                d.add(0, time);
            } else {
                d.set(0, 0, time);
            }
        }
    }

    /** The kind's UID field id. */
    final int uidField() {
        return uidFieldId;
    }

    /** The kind's revision field id. */
    final int revisionField() {
        return revisionFieldId;
    }

    /** Writes the item to its list's store. */
    public void commit() throws PIMException {
        if (list == null) {
            throw new PIMException("Item does not belong to any list");
        }
        if (!modified) {
            return;
        }
        list.checkOpen();
        list.checkWritable();
        boolean wasNew = uid == null;
        refreshCategories();
        applyPendingCategories(categories);
        String id = PimStore.current().commit(this);
        addedCategories.removeAllElements();
        removedCategories.removeAllElements();
        if (wasNew) {
            uid = new String(id);
            setUidValue(uid);
            if (revision > 0) {
                setRevisionValue(revision);
            }
        }
        modified = false;
    }

    /** Reads the item's categories from the store, dropping pending changes already made. */
    void refreshCategories() {
        if (uid == null || list == null) {
            return;
        }
        byte[] record = PimStore.current().itemCategories(this);
        if (record == null) {
            return;
        }
        String[] names = PIMImpl.decodeNameRecord(record);
        categories.removeAllElements();
        for (int i = 0; i < names.length; i++) {
            if (names[i] != null) {
                categories.addElement(names[i]);
            }
        }
        for (int i = addedCategories.size() - 1; i >= 0; i--) {
            if (categories.contains(addedCategories.elementAt(i))) {
                addedCategories.removeElementAt(i);
            }
        }
        for (int i = removedCategories.size() - 1; i >= 0; i--) {
            if (!categories.contains(removedCategories.elementAt(i))) {
                removedCategories.removeElementAt(i);
            }
        }
    }

    /** Applies the pending additions and removals to v. */
    void applyPendingCategories(Vector v) {
        for (int i = 0; i < addedCategories.size(); i++) {
            Object c = addedCategories.elementAt(i);
            if (!v.contains(c)) {
                v.addElement(c);
            }
        }
        for (int i = 0; i < removedCategories.size(); i++) {
            v.removeElement(removedCategories.elementAt(i));
        }
    }

    public String[] getCategories() {
        refreshCategories();
        Vector v = categories;
        if (modified) {
            v = new Vector(categories.size() + addedCategories.size());
            for (int i = 0; i < categories.size(); i++) {
                v.addElement(categories.elementAt(i));
            }
            applyPendingCategories(v);
        }
        String[] r = new String[v.size()];
        v.copyInto(r);
        return r;
    }

    public void addToCategory(String category) throws PIMException {
        if (category == null) {
            throw new NullPointerException("Category is null");
        }
        String[] current = getCategories();
        for (int i = 0; i < current.length; i++) {
            if (category.equals(current[i])) {
                return;
            }
        }
        if (current.length >= maxCategories()) {
            throw new PIMException("Maximun categories is exceeded", PIMException.MAX_CATEGORIES_EXCEEDED);
        }
        if (list == null || !list.isCategory(category)) {
            throw new PIMException("Category is not in the list's category list", PIMException.GENERAL_ERROR);
        }
        if (removedCategories.contains(category)) {
            removedCategories.removeElement(category);
        } else if (!addedCategories.contains(category)) {
            addedCategories.addElement(category);
            modified = true;
        }
    }

    public void removeFromCategory(String category) {
        if (category == null) {
            throw new NullPointerException("Category is null");
        }
        if (addedCategories.contains(category)) {
            addedCategories.removeElement(category);
        } else if (categories.contains(category) && !removedCategories.contains(category)) {
            removedCategories.addElement(category);
            modified = true;
        }
    }

    public int maxCategories() {
        return PimStore.current().maxCategories();
    }

    /** Fills this new item from source, checked against this item's list. */
    void importFrom(PIMItemImpl source) {
        PimListImpl saved = source.list;
        source.list = list;
        try {
            int[] f = source.getFields();
            for (int k = 0; k < f.length; k++) {
                int field = f[k];
                int type = list.getFieldDataType(field);
                int n = source.countValues(field);
                for (int i = 0; i < n; i++) {
                    try {
                        int attr = source.getAttributes(field, i);
                        switch (type) {
                            case BINARY:
                                byte[] b = source.getBinary(field, i);
                                addBinary(field, attr, b, 0, b.length);
                                break;
                            case BOOLEAN:
                                addBoolean(field, attr, source.getBoolean(field, i));
                                break;
                            case DATE:
                                addDate(field, attr, source.getDate(field, i));
                                break;
                            case INT:
                                addInt(field, attr, source.getInt(field, i));
                                break;
                            case STRING:
                                addString(field, attr, source.getString(field, i));
                                break;
                            default:
                                addStringArray(field, attr, source.getStringArray(field, i));
                                break;
                        }
                    } catch (RuntimeException e) {
                        // a value this list refuses is left out of the copy
                    }
                }
            }
            String[] c = source.getCategories();
            for (int i = 0; i < c.length; i++) {
                try {
                    addToCategory(c[i]);
                } catch (Exception e) {
                    // a category this list does not know is left out
                }
            }
            revision = System.currentTimeMillis();
            setRevisionValue(revision);
        } finally {
            source.list = saved;
        }
    }

    /** Whether this item's stores match a template's (every template field present and matching). */
    boolean matchesTemplate(PIMItemImpl template) {
        int[] c = getFields();
        int[] t = template.getFields();
        if (c.length < t.length) {
            return false;
        }
        for (int i = 0; i < t.length; i++) {
            PimFieldValues mine = findFieldValues(t[i]);
            PimFieldValues theirs = template.findFieldValues(t[i]);
            if (mine == null || mine.count == 0 || theirs == null || mine.getClass() != theirs.getClass()
                || !mine.matches(theirs)) {
                return false;
            }
        }
        return true;
    }

    public String toString() {
        return "PIMItemImpl(UID=" + uid + ", modified=" + modified + ", mode=" + mode + ", revision="
            + new Date(revision) + ", categ=(" + join(categories) + "), delCategs=(" + join(removedCategories)
            + "), addCategs=(" + join(addedCategories) + ")";
    }

    /** Joins a Vector's elements with ", ". */
    private static String join(Vector v) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < v.size(); i++) {
            if (i > 0) {
                sb.append(", ");
            }
            sb.append(v.elementAt(i));
        }
        return sb.toString();
    }

    /** Joins an ObjectList's elements with ", ". */
    private static String join(ObjectList v) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < v.size(); i++) {
            if (i > 0) {
                sb.append(", ");
            }
            sb.append(v.elementAt(i));
        }
        return sb.toString();
    }
}
