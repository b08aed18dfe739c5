/*
 * The Generic Connection Framework's entry; the checks and the handlers are the runtime's
 * ConnectionOpener, whose trusted door applications cannot reach.
 */
package javax.microedition.io;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import com.zelk.net.ConnectionOpener;

public class Connector {
    public static final int READ = 1;
    public static final int WRITE = 2;
    public static final int READ_WRITE = 3;

    /** No instances. */
    private Connector() {
    }

    /** Opens a connection for reading and writing. */
    public static Connection open(String name) throws IOException {
        return ConnectionOpener.openInternal(name, READ_WRITE, false, false);
    }

    /** Opens a connection in a mode. */
    public static Connection open(String name, int mode) throws IOException {
        return ConnectionOpener.openInternal(name, mode, false, false);
    }

    /** Opens a connection in a mode, with the time-out flag. */
    public static Connection open(String name, int mode, boolean timeouts) throws IOException {
        return ConnectionOpener.openInternal(name, mode, timeouts, false);
    }

    /** Opens a connection for reading and returns its data input stream. */
    public static DataInputStream openDataInputStream(String name) throws IOException {
        Connection c = ConnectionOpener.openInternal(name, READ, false, false);
        try {
            if (!(c instanceof InputConnection)) {
                throw new IllegalArgumentException();
            }
            return ((InputConnection) c).openDataInputStream();
        } finally {
            c.close();
        }
    }

    /** Opens a connection for writing and returns its data output stream. */
    public static DataOutputStream openDataOutputStream(String name) throws IOException {
        Connection c = ConnectionOpener.openInternal(name, WRITE, false, false);
        try {
            if (!(c instanceof OutputConnection)) {
                throw new IllegalArgumentException();
            }
            return ((OutputConnection) c).openDataOutputStream();
        } finally {
            c.close();
        }
    }

    /** Opens a connection for reading and returns its input stream. */
    public static InputStream openInputStream(String name) throws IOException {
        Connection c = ConnectionOpener.openInternal(name, READ, false, false);
        try {
            if (!(c instanceof InputConnection)) {
                throw new IllegalArgumentException();
            }
            return ((InputConnection) c).openInputStream();
        } finally {
            c.close();
        }
    }

    /** Opens a connection for writing and returns its output stream. */
    public static OutputStream openOutputStream(String name) throws IOException {
        Connection c = ConnectionOpener.openInternal(name, WRITE, false, false);
        try {
            if (!(c instanceof OutputConnection)) {
                throw new IllegalArgumentException();
            }
            return ((OutputConnection) c).openOutputStream();
        } finally {
            c.close();
        }
    }
}
