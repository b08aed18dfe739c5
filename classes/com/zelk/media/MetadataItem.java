/* One metadata entry found in a media file. */
package com.zelk.media;

public final class MetadataItem {
    /** Keys of the kinds 0 to 3. */
    public static final String[] KEYS = {"author", "date", "copyright", "title"};

    /** 0 author, 1 date, 2 copyright, 3 title, 4 other (named by key). */
    public final int kind;
    public final String key;
    public final String value;

    /** An item of kind with its key (kind 4) and value. */
    public MetadataItem(int kind, String key, String value) {
        this.kind = kind;
        this.key = key;
        this.value = value;
    }

    /** The key the player stores it under. */
    public String keyName() {
        return kind >= 0 && kind < 4 ? KEYS[kind] : key;
    }

    public String toString() {
        return keyName() + ": '" + value + "'";
    }
}
