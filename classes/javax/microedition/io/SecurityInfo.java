/*
 * The parameters of a secure connection.
 */
package javax.microedition.io;

import javax.microedition.pki.Certificate;

public interface SecurityInfo {
    /** The server's certificate. */
    Certificate getServerCertificate();

    /** The protocol version, such as "3.3". */
    String getProtocolVersion();

    /** The protocol name, such as "TLS". */
    String getProtocolName();

    /** The name of the cipher suite. */
    String getCipherSuite();
}
