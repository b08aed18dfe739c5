/*
 * The one place the manager, the install screens and the task manager get their images by
 * file name: the registered sources asked in registration order. Filled once at start-up on
 * the main thread and only read afterwards, so it takes no lock.
 */
package com.zelk.ams;

import java.util.Vector;
import javax.microedition.lcdui.Image;

public final class ImageRegistry {
    /** The registered sources in registration order; null before the first registration. */
    private static Vector sources;

    /** No instances. */
    private ImageRegistry() {
    }

    /** Appends a source. */
    public static void register(ImageSource source) {
        if (sources == null) {
            sources = new Vector(10, 0);
        }
        sources.addElement(source);
    }

    /** The first image of that name any source has, or null. */
    public static Image getImage(String name) {
        Vector v = sources;
        if (v == null) {
            return null;
        }
        for (int i = 0; i < v.size(); i++) {
            Image im = ((ImageSource) v.elementAt(i)).getImage(name);
            if (im != null) {
                return im;
            }
        }
        return null;
    }

    /** Forgets every source (tests). */
    public static void clear() {
        sources = null;
    }
}
