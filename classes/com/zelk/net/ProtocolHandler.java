/*
 * The internal entry of every protocol handler: the Connector makes the handler of a scheme
 * and asks it to open the target; the handler is the connection it returns.
 */
package com.zelk.net;

import java.io.IOException;

import javax.microedition.io.Connection;

public interface ProtocolHandler {
    /** Opens the target (the name after "scheme:") and returns this handler as the connection. */
    Connection openTarget(String target, int mode, boolean timeouts) throws IOException;
}
