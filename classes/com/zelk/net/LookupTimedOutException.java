/*
 * A host name whose lookup took longer than the bound of the connection that needed it: a
 * name server that never answers fails the runtime's own downloads and reports in words
 * naming the host, as a silent server does, rather than holding them for the resolver's own
 * retries.
 */
package com.zelk.net;

import java.io.InterruptedIOException;

public final class LookupTimedOutException extends InterruptedIOException {
    /** The host whose address did not come. */
    public final String host;
    /** The bound that passed, in milliseconds. */
    public final int boundMs;

    /** The lookup of host passed boundMs milliseconds. */
    public LookupTimedOutException(String host, int boundMs) {
        super("no address for " + host + " came from the name server within " + boundMs + " ms");
        this.host = host;
        this.boundMs = boundMs;
    }
}
