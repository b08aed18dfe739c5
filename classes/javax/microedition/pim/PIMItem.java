/*
 * One entry of a PIM list: typed, multi-valued fields with attributes, categories, and the
 * commit that writes the entry to its list.
 */
package javax.microedition.pim;

public interface PIMItem {
    int BINARY = 0;
    int BOOLEAN = 1;
    int DATE = 2;
    int INT = 3;
    int STRING = 4;
    int STRING_ARRAY = 5;
    int ATTR_NONE = 0;
    int EXTENDED_FIELD_MIN_VALUE = 0x1000000;
    int EXTENDED_ATTRIBUTE_MIN_VALUE = 0x1000000;

    /** The list the item belongs to, or null. */
    PIMList getPIMList();

    /** Writes the item to its list. */
    void commit() throws PIMException;

    /** Whether the item changed since it was read or committed. */
    boolean isModified();

    /** The fields that hold at least one value. */
    int[] getFields();

    /** A binary value. */
    byte[] getBinary(int field, int index);

    /** Adds a binary value taken from a part of an array. */
    void addBinary(int field, int attributes, byte[] value, int offset, int length);

    /** Replaces a binary value. */
    void setBinary(int field, int index, int attributes, byte[] value, int offset, int length);

    /** A date value. */
    long getDate(int field, int index);

    /** Adds a date value. */
    void addDate(int field, int attributes, long value);

    /** Replaces a date value. */
    void setDate(int field, int index, int attributes, long value);

    /** An int value. */
    int getInt(int field, int index);

    /** Adds an int value. */
    void addInt(int field, int attributes, int value);

    /** Replaces an int value. */
    void setInt(int field, int index, int attributes, int value);

    /** A string value. */
    String getString(int field, int index);

    /** Adds a string value. */
    void addString(int field, int attributes, String value);

    /** Replaces a string value. */
    void setString(int field, int index, int attributes, String value);

    /** A boolean value. */
    boolean getBoolean(int field, int index);

    /** Adds a boolean value. */
    void addBoolean(int field, int attributes, boolean value);

    /** Replaces a boolean value. */
    void setBoolean(int field, int index, int attributes, boolean value);

    /** A string-array value. */
    String[] getStringArray(int field, int index);

    /** Adds a string-array value. */
    void addStringArray(int field, int attributes, String[] value);

    /** Replaces a string-array value. */
    void setStringArray(int field, int index, int attributes, String[] value);

    /** The number of values of a field. */
    int countValues(int field);

    /** Removes one value of a field. */
    void removeValue(int field, int index);

    /** The attributes of one value. */
    int getAttributes(int field, int index);

    /** Puts the item into a category of its list. */
    void addToCategory(String category) throws PIMException;

    /** Takes the item out of a category. */
    void removeFromCategory(String category);

    /** The categories of the item. */
    String[] getCategories();

    /** How many categories an item may have. */
    int maxCategories();
}
