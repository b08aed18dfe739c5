/*
 * The MIDlet a socket push registration starts: it opens its registered server connection
 * (the port from its "Push-Port" attribute), takes the client that started it, reads one line,
 * answers "ack <line>" and ends. What it sees goes to the console for the test to check.
 */
package zelk.pushsuite;

import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connector;
import javax.microedition.io.PushRegistry;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

public class SocketMidlet extends MIDlet implements Runnable {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Form("Socket push"));
        new Thread(this).start();
    }

    public void run() {
        try {
            String port = getAppProperty("Push-Port");
            String[] pending = PushRegistry.listConnections(true);
            StringBuffer names = new StringBuffer();
            for (int i = 0; i < pending.length; i++) {
                names.append(' ').append(pending[i]);
            }
            System.out.println("pushsuite: pending" + names);
            ServerSocketConnection server = (ServerSocketConnection) Connector.open("socket://:" + port);
            System.out.println("pushsuite: server port " + server.getLocalPort());
            SocketConnection client = (SocketConnection) server.acceptAndOpen();
            InputStream in = client.openInputStream();
            StringBuffer line = new StringBuffer();
            for (int b = in.read(); b >= 0 && b != '\n'; b = in.read()) {
                line.append((char) b);
            }
            System.out.println("pushsuite: socket read " + line + " from " + client.getAddress());
            OutputStream out = client.openOutputStream();
            out.write(("ack " + line + "\n").getBytes());
            out.flush();
            out.close();
            in.close();
            client.close();
            server.close();
        } catch (Throwable t) {
            System.out.println("pushsuite: socket failed " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
