/* The MetaDataControl of the media API. */
package javax.microedition.media.control;

public interface MetaDataControl extends javax.microedition.media.Control {
    String AUTHOR_KEY = "author";

    String COPYRIGHT_KEY = "copyright";

    String DATE_KEY = "date";

    String TITLE_KEY = "title";

    String[] getKeys();

    String getKeyValue(String key);
}
