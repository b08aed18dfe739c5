/* An application's own source of media data, named by a locator. */
package javax.microedition.media.protocol;

import java.io.IOException;
import javax.microedition.media.Control;
import javax.microedition.media.Controllable;

public abstract class DataSource implements Controllable {
    private String sourceLocator;

    /** A source for locator. */
    public DataSource(String locator) {
        sourceLocator = locator;
    }

    /** The locator. */
    public String getLocator() {
        return sourceLocator;
    }

    public abstract String getContentType();

    public abstract void connect() throws IOException;

    public abstract void disconnect();

    public abstract void start() throws IOException;

    public abstract void stop() throws IOException;

    public abstract SourceStream[] getStreams();

    public abstract Control[] getControls();

    public abstract Control getControl(String controlType);
}
