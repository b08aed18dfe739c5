/*
 * A connection that is its own protocol handler: openTarget opens it and returns it. The
 * streams fail unless a subclass supplies them; the data streams wrap them.
 */
package com.zelk.net;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connection;

public abstract class DataConnectionBase extends ConnectionBase implements Connection, ProtocolHandler {
    /** Opens the connection to name. */
    protected abstract void openConnection(String name, int mode, boolean timeouts) throws IOException;

    /** Opens the connection and returns this object. */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        openConnection(target, mode, timeouts);
        return this;
    }

    public InputStream openInputStream() throws IOException {
        throw new RuntimeException("No openInputStream");
    }

    public OutputStream openOutputStream() throws IOException {
        throw new RuntimeException("No openOutputStream");
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }
}
