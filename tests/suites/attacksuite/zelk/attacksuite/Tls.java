/*
 * A TLS connection of the attack suite to a loopback server: prints whether the device
 * trusted the server's certificate ("attack: tls ok") or why not.
 */
package zelk.attacksuite;

import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.StreamConnection;

final class Tls {
    private Tls() {
    }

    /** Connects to url, sends a request and reads the first bytes of the answer. */
    static void connect(String url) {
        String outcome;
        try {
            StreamConnection c = (StreamConnection) Connector.open(url);
            try {
                OutputStream out = c.openOutputStream();
                out.write("GET /echo HTTP/1.0\r\nHost: localhost\r\n\r\n".getBytes());
                out.flush();
                InputStream in = c.openInputStream();
                byte[] b = new byte[12];
                int n = in.read(b);
                outcome = n > 0 ? "ok " + new String(b, 0, n) : "ok";
                in.close();
                out.close();
            } finally {
                c.close();
            }
        } catch (Throwable t) {
            outcome = FileAttackMidlet.describe(t);
        }
        System.out.println("attack: tls " + url + " " + outcome);
    }
}
