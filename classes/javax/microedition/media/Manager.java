/*
 * The entry of the media API: players from locators, streams and DataSources, the supported
 * content types and protocols, single tones and the system time base.
 */
package javax.microedition.media;

import com.zelk.media.CoreBasicPlayer;
import com.zelk.media.MediaAccess;
import com.zelk.media.MediaFailure;
import com.zelk.media.PlayerFactory;
import com.zelk.media.SystemTimeBase;
import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;
import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.ContentConnection;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.InputConnection;
import javax.microedition.media.protocol.DataSource;

public final class Manager {
    public static final String TONE_DEVICE_LOCATOR = "device://tone";
    public static final String MIDI_DEVICE_LOCATOR = "device://midi";
    private static final TimeBase SYSTEM_TIME_BASE = new SystemTimeBase();

    private Manager() {
    }

    public static String[] getSupportedContentTypes(String protocol) {
        Vector all = PlayerFactory.supportedTypes();
        Vector keep = new Vector(all.size());
        for (int i = 0; i < all.size(); i++) {
            String type = (String) all.elementAt(i);
            if (protocol == null || contains(getSupportedProtocols(type), protocol)) {
                keep.addElement(type);
            }
        }
        String[] out = new String[keep.size()];
        keep.copyInto(out);
        return out;
    }

    /** Whether a holds an entry equal to s. */
    private static boolean contains(String[] a, String s) {
        for (int i = 0; i < a.length; i++) {
            if (a[i].equals(s)) {
                return true;
            }
        }
        return false;
    }

    public static String[] getSupportedProtocols(String contentType) {
        if (contentType != null) {
            int kind = PlayerFactory.kindOf(contentType);
            if (kind == -1 || !PlayerFactory.isSupportedKind(kind)) {
                return new String[0];
            }
        }
        if (contentType == null || contentType.equals("audio/x-tone-seq") || contentType.equals("audio/midi")) {
            return new String[] {"http", "https", "file", "device"};
        }
        return new String[] {"http", "https", "file"};
    }

    public static Player createPlayer(String locator) throws IOException, MediaException {
        if (locator == null) {
            throw new IllegalArgumentException("locator: null");
        }
        String type = null;
        boolean capture = false;
        if (locator.equals(TONE_DEVICE_LOCATOR)) {
            type = "audio/x-tone-seq";
        } else if (locator.equals(MIDI_DEVICE_LOCATOR)) {
            type = "audio/midi";
        } else if (locator.startsWith("capture://radio")) {
            capture = true;
        } else if (locator.startsWith("capture://audio")) {
            capture = true;
            type = "audio/x-wav";
        } else if (locator.startsWith("capture://video")) {
            type = "video/vnd.halvoran.capture";
        } else if (locator.startsWith("capture://barcode")) {
            type = "application/x-trvq-barcode";
        } else {
            int colon = locator.indexOf(':');
            if (colon > 0) {
                String scheme = locator.substring(0, colon).toLowerCase();
                if (scheme.equals("http") || scheme.equals("https") || scheme.equals("file")) {
                    type = PlayerFactory.mimeTypeForName(locator);
                }
            }
        }
        CoreBasicPlayer player = type == null ? null : PlayerFactory.createCorePlayer(type, locator, capture);
        if (player == null) {
            throw new MediaException("locator: Unsupported type '" + locator + "'");
        }
        if (locator.startsWith("device:") || locator.startsWith("capture:")) {
            return player;
        }
        Connection conn = Connector.open(locator);
        InputStream stream = null;
        try {
            stream = ((InputConnection) conn).openInputStream();
            if (conn instanceof HttpConnection && ((HttpConnection) conn).getResponseCode() >= 400) {
                throw new IOException("Bad media locator '" + locator + "'");
            }
            long length = -1;
            if (conn instanceof ContentConnection) {
                length = ((ContentConnection) conn).getLength();
            }
            if (length > 2147483647L || length < -1) {
                throw new IOException();
            }
            player.attachStream(stream, (int) length);
            conn.close();
            return player;
        } catch (MediaFailure f) {
            closeQuietly(conn, stream);
            throw new MediaException("locator: Unsupported type '" + locator + "'");
        } catch (IOException e) {
            closeQuietly(conn, stream);
            throw e;
        } catch (RuntimeException e) {
            closeQuietly(conn, stream);
            throw e;
        }
    }

    /** Closes a connection and its stream, ignoring failures. */
    private static void closeQuietly(Connection conn, InputStream stream) {
        try {
            conn.close();
        } catch (IOException e) {
            // closing is best effort
        }
        if (stream != null) {
            try {
                stream.close();
            } catch (IOException e) {
                // closing is best effort
            }
        }
    }

    public static Player createPlayer(InputStream stream, String type) throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException("stream: null");
        }
        if (type == null) {
            throw new MediaException("type: null");
        }
        if (PlayerFactory.captureKindOf(type) != -1) {
            throw new MediaException("type: unsupported");
        }
        CoreBasicPlayer player = PlayerFactory.createCorePlayer(type, null, false);
        if (player == null) {
            throw new MediaException("type: unsupported");
        }
        try {
            player.attachStream(stream, -1);
        } catch (MediaFailure f) {
            throw new MediaException("type: unsupported");
        }
        return player;
    }

    public static Player createPlayer(DataSource source) throws IOException, MediaException {
        if (source == null) {
            throw new IllegalArgumentException("source: null");
        }
        CoreBasicPlayer player = PlayerFactory.createCorePlayer(source.getContentType(), null, false);
        if (player == null) {
            throw new MediaException("type: unsupported");
        }
        try {
            player.attachDataSource(source);
        } catch (MediaFailure f) {
            throw new MediaException("type: unsupported");
        }
        return player;
    }

    public static void playTone(int note, int duration, int volume) throws MediaException {
        if (note < 0 || note > 127) {
            throw new IllegalArgumentException("invalid note (" + note + ")");
        }
        if (duration <= 0) {
            throw new IllegalArgumentException("invalid duration (" + duration + ")");
        }
        if (volume < 0) {
            volume = 0;
        } else if (volume > 100) {
            volume = 100;
        }
        MediaAccess.playTone(note, duration, volume);
    }

    public static TimeBase getSystemTimeBase() {
        return SYSTEM_TIME_BASE;
    }
}
