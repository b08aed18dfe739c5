/*
 * The factory of the Nokia UI API: DirectGraphics over a Graphics, and mutable images made
 * from encoded data or filled with one colour.
 */
package com.nokia.mid.ui;

import com.zelk.nokia.NokiaGraphicsImpl;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class DirectUtils {
    public DirectUtils() {
    }

    public static DirectGraphics getDirectGraphics(Graphics g) {
        return g == null ? null : new NokiaGraphicsImpl(g);
    }

    public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
        Image decoded = Image.createImage(imageData, imageOffset, imageLength);
        Image img = Image.createImage(decoded.getWidth(), decoded.getHeight());
        img.getGraphics().drawImage(decoded, 0, 0, Graphics.TOP | Graphics.LEFT);
        return img;
    }

    public static Image createImage(int width, int height, int argbColor) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        Image img = Image.createImage(width, height);
        Graphics g = img.getGraphics();
        g.setColor(argbColor);
        g.fillRect(0, 0, width, height);
        return img;
    }
}
