/*
 * The media tables: MIME type to media kind, file name to MIME type, native player handle to
 * its Java player; the hooks that open and close the native media layer; and the entry of
 * player events that arrive as event words.
 */
package com.zelk.media;

import com.zelk.system.EventDispatcher;
import com.zelk.system.PlayerEventSink;
import com.zelk.system.TaskRequestBroker;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

public class ContentTypeRegistry implements PlayerEventSink {
    static final String[] MIME_TYPES = {
        "audio/x-tone-seq", "audio/midi", "audio/x-midi", "audio/sp-midi", "application/vnd.smaf",
        "application/x-smaf", "audio/x-wav", "audio/amr", "audio/mpeg", "audio/mp3", "audio/mpeg3",
        "audio/imelody", "audio/imy", "text/x-imelody", "audio/x-m4a", "audio/aac", "audio/aac+",
        "video/mpeg", "video/h263", "video/x-h263", "audio/amr-wb", "image/gif", "audio/3gp",
        "audio/3gpp", "video/3gp", "video/3gpp", "video/mp4", "audio/x-ms-wma", "video/x-ms-wmv",
        "video/x-ms-asf", "audio/3gpp2", "video/3gpp2", "audio/qcp", "audio/qcelp",
        "audio/vnd.qcelp", "audio/evrc-qcp", "audio/smv-qcp", "audio/x-realaudio",
        "audio/x-pn-realaudio", "audio/x-rn-realaudio", "video/vnd.rn-realvideo", "audio/mp4",
        "application/x-pmd", "audio/phr", "image/jpeg", "image/png", "image/x-bmp", "image/bmp",
        "image/bitmap", "image/wbmp", "image/bci", "audio/evrc", "video/pmd", "video/amc",
    };
    static final int[] KINDS = {
        1, 2, 2, 2, 7,
        7, 3, 4, 5, 5, 5,
        6, 6, 6, 8, 8, 8,
        10, 11, 11, 13, 14, 20,
        20, 21, 21, 22, 25, 26,
        27, 28, 29, 30, 30,
        30, 30, 30, 31,
        31, 31, 32, 33,
        35, 36, 38, 39, 40, 40,
        40, 41, 42, 43, 44, 45,
    };
    static final String[] CAPTURE_TYPES = {
        "application/x-trvq-barcode", "video/vnd.halvoran.capture", "audio/radio.halvoran.capture",
        "applicaction/x-url-undecide",
    };
    static final int[] CAPTURE_KINDS = {15, 144, 145, 88};
    /** File-name endings and their types, tested in order. */
    static final String[] ENDINGS = {
        ".jts", "audio/x-tone-seq", ".mid", "audio/midi", ".midi", "audio/midi", ".wav", "audio/x-wav",
        ".amr", "audio/amr", ".awb", "audio/amr-wb", ".mmf", "application/vnd.smaf",
        ".smaf", "application/vnd.smaf", ".aac", "audio/x-m4a", ".m4a", "audio/x-m4a",
        ".mp3", "audio/mpeg", ".3gp", "audio/3gpp", ".3gpp", "audio/3gpp", ".3g2", "audio/3gpp2",
        ".3gp2", "audio/3gpp2", ".mpg", "video/mpeg", ".mpeg", "video/mpeg", ".gif", "image/gif",
        ".agif", "image/gif", ".png", "image/png", ".jpg", "image/jpeg", ".bmp", "image/x-bmp",
        ".wbmp", "image/wbmp", ".bci", "image/bci", ".evrc", "audio/evrc", ".pmd", "video/pmd",
        ".amc", "video/amc", ".m4v", "video/mp4", ".mp4", "audio/mp4", ".mld", "audio/imelody",
        ".imy", "text/x-imelody", ".h263", "video/h263", ".wma", "audio/x-ms-wma",
        ".wmv", "video/x-ms-wmv", ".asf", "video/x-ms-asf", ".qcp", "audio/qcelp",
        ".ra", "audio/x-realaudio", ".ram", "audio/x-realaudio", ".rpm", "audio/x-realaudio",
        ".rv", "video/vnd.rn-realvideo", ".rm", "audio/x-realaudio", ".rmvb", "audio/x-realaudio",
    };

    /** Native player handle to its player; guarded by the class monitor. */
    static final Hashtable handles = new Hashtable(16);
    /** True until the media layer is stopped. */
    static boolean started = true;
    /** Player slots of event words; nothing fills them. */
    static final PlayerBase[] playerSlots = new PlayerBase[16];

    static {
        EventDispatcher.setPlayerEventSink(new ContentTypeRegistry());
        TaskRequestBroker.getInstance().addHandler(new MediaUpcallHandler(), MediaUpcallHandler.KIND, 0);
    }

    /** Only the registry itself makes the event-word sink. */
    ContentTypeRegistry() {
    }

    /** The kind of a MIME type (lower-cased), or -1. */
    public static int kindOf(String type) {
        if (type == null) {
            return -1;
        }
        String t = type.toLowerCase();
        for (int i = 0; i < MIME_TYPES.length; i++) {
            if (MIME_TYPES[i].equals(t)) {
                return KINDS[i];
            }
        }
        return t.equals("video/vnd.halvoran.capture") ? 144 : -1;
    }

    /** The kind of a capture type, or -1. */
    public static int captureKindOf(String type) {
        if (type == null) {
            return -1;
        }
        String t = type.toLowerCase();
        for (int i = 0; i < CAPTURE_TYPES.length; i++) {
            if (CAPTURE_TYPES[i].equals(t)) {
                return CAPTURE_KINDS[i];
            }
        }
        return -1;
    }

    /** The MIME type for a file name's ending, or "". */
    public static String mimeTypeForName(String name) {
        String n = name.toLowerCase();
        for (int i = 0; i < ENDINGS.length; i += 2) {
            if (n.endsWith(ENDINGS[i])) {
                return ENDINGS[i + 1];
            }
        }
        return "";
    }

    /** Records the Java player of a native handle; refused after the media layer stopped. */
    static synchronized void registerHandle(int handle, PlatformPlayer player) throws MediaFailure {
        if (!started) {
            throw new MediaFailure("the media layer is stopped");
        }
        handles.put(new Integer(handle), player);
    }

    /** Forgets a native handle. */
    static synchronized void unregisterHandle(int handle) {
        handles.remove(new Integer(handle));
    }

    /** The player of a native handle, or null. */
    static synchronized PlayerBase playerOf(int handle) {
        return (PlayerBase) handles.get(new Integer(handle));
    }

    /** Live native handles (tests). */
    public static synchronized int handleCount() {
        return handles.size();
    }

    public void dispatchPlayerEvent(int slot, int kind, int value) {
        if (slot >= 0 && slot < playerSlots.length) {
            PlayerBase p = playerSlots[slot];
            if (p != null) {
                p.event(kind, new Integer(value));
            }
        }
    }

    /** Opens the native media layer (the application manager's start). */
    public static void startMedia() {
        synchronized (ContentTypeRegistry.class) {
            started = true;
        }
        NativePlayerPeer.openMedia();
    }

    /** Unrealizes every native-backed player and closes the native media layer. */
    public static void stopMedia() {
        Vector live = new Vector();
        synchronized (ContentTypeRegistry.class) {
            started = false;
            Enumeration e = handles.elements();
            while (e.hasMoreElements()) {
                live.addElement(e.nextElement());
            }
        }
        for (int i = 0; i < live.size(); i++) {
            try {
                ((PlayerBase) live.elementAt(i)).unrealize();
            } catch (MediaFailure f) {
                // the layer closes below either way
            }
        }
        synchronized (ContentTypeRegistry.class) {
            handles.clear();
        }
        NativePlayerPeer.closeMedia();
    }
}
