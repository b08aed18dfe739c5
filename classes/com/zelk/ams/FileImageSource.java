/*
 * Images read from files of the base directory of suite storage. A missing file, one that
 * cannot be read or one that does not decode gives no image: the caller shows none.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import javax.microedition.lcdui.Image;

public class FileImageSource extends ImageSource {
    /** Registers a new file source. */
    public static void install() {
        ImageRegistry.register(new FileImageSource());
    }

    /** The image decoded from the base directory's file of that name, or null. */
    public Image getImage(String name) {
        if (name == null || name.length() == 0 || name.indexOf('/') >= 0 || name.indexOf('\\') >= 0) {
            return null;
        }
        String path = SuiteFiles.suiteStoragePath(name);
        if (!SuiteFiles.exists(path)) {
            return null;
        }
        InputStream in = null;
        try {
            in = SuiteFiles.openInput(path);
            return Image.createImage(in);
        } catch (IOException e) {
            return null;
        } catch (IllegalArgumentException e) {
            return null;
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }
}
