/*
 * The entry point of the PIM API: opens contact, event and to-do lists and converts items to
 * and from their text forms. The one instance is the runtime's implementation.
 */
package javax.microedition.pim;

import java.io.InputStream;
import java.io.OutputStream;
import java.io.UnsupportedEncodingException;

public abstract class PIM {
    public static final int CONTACT_LIST = 1;
    public static final int EVENT_LIST = 2;
    public static final int TODO_LIST = 3;
    public static final int READ_ONLY = 1;
    public static final int WRITE_ONLY = 2;
    public static final int READ_WRITE = 3;

    /** Made at first use: making it opens the store, which nothing should do at start. */
    private static PIM instance;
    private static final Object lock = new Object();

    /** For the implementation only. */
    protected PIM() {
    }

    /** The PIM of this device. */
    public static PIM getInstance() {
        synchronized (lock) {
            if (instance == null) {
                instance = new com.zelk.pim.PIMImpl();
            }
            return instance;
        }
    }

    /** Opens the default list of a type. */
    public abstract PIMList openPIMList(int pimListType, int mode) throws PIMException;

    /** Opens a list of a type by name. */
    public abstract PIMList openPIMList(int pimListType, int mode, String name) throws PIMException;

    /** The names of the lists of a type. */
    public abstract String[] listPIMLists(int pimListType);

    /** The items of one text object read from a stream. */
    public abstract PIMItem[] fromSerialFormat(InputStream is, String enc)
        throws PIMException, UnsupportedEncodingException;

    /** Writes an item as text in a data format. */
    public abstract void toSerialFormat(PIMItem item, OutputStream os, String enc, String dataFormat)
        throws PIMException, UnsupportedEncodingException;

    /** The data formats of a list type. */
    public abstract String[] supportedSerialFormats(int pimListType);
}
