/*
 * A named list of PIM items: its fields, attributes and labels, its categories and the
 * queries that enumerate its items.
 */
package javax.microedition.pim;

import java.util.Enumeration;

public interface PIMList {
    String UNCATEGORIZED = null;

    /** The list's name. */
    String getName();

    /** Ends this use of the list. */
    void close() throws PIMException;

    /** Every item. */
    Enumeration items() throws PIMException;

    /** The items that match a template item. */
    Enumeration items(PIMItem matchingItem) throws PIMException;

    /** The items with a text value that contains the text. */
    Enumeration items(String matchingValue) throws PIMException;

    /** The items of a category. */
    Enumeration itemsByCategory(String category) throws PIMException;

    /** The list's categories. */
    String[] getCategories() throws PIMException;

    /** Whether the category exists. */
    boolean isCategory(String category) throws PIMException;

    /** Adds a category. */
    void addCategory(String category) throws PIMException;

    /** Deletes a category, and the items left without one when asked. */
    void deleteCategory(String category, boolean deleteUnassignedItems) throws PIMException;

    /** Renames a category. */
    void renameCategory(String currentCategory, String newCategory) throws PIMException;

    /** The number of categories the list may hold. */
    int maxCategories();

    /** Whether the list supports the field. */
    boolean isSupportedField(int field);

    /** The fields the list supports. */
    int[] getSupportedFields();

    /** Whether the field supports the attribute. */
    boolean isSupportedAttribute(int field, int attribute);

    /** The attributes the field supports. */
    int[] getSupportedAttributes(int field);

    /** Whether the string-array field supports the element. */
    boolean isSupportedArrayElement(int stringArrayField, int arrayElement);

    /** The elements the string-array field supports. */
    int[] getSupportedArrayElements(int stringArrayField);

    /** The data type of the field. */
    int getFieldDataType(int field);

    /** The label of the field. */
    String getFieldLabel(int field);

    /** The label of the attribute. */
    String getAttributeLabel(int attribute);

    /** The label of an element of a string-array field. */
    String getArrayElementLabel(int stringArrayField, int arrayElement);

    /** The number of values the field may hold, -1 for no limit. */
    int maxValues(int field);

    /** The number of elements of a string-array field. */
    int stringArraySize(int stringArrayField);
}
