/*
 * A place the application manager's images come from, asked by file name.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Image;

public abstract class ImageSource {
    /** The image of that name, or null when this source has none. */
    public abstract Image getImage(String name);
}
