/*
 * Pixel helpers of the game and Nokia tests: images filled from a character map and images
 * read back as one, with the colours the RGB565 surfaces keep exactly.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

final class Pix {
    /**
     * Map characters and their ARGB colours (each exact in RGB565); r, g, b and W are the
     * red, green, blue and white of 4-bit components (F0 per byte), A is grey 80.
     */
    static final String KEYS = ".RGBKYMCrgbWA";
    static final int[] COLOURS = {
        0xFFF8FCF8, 0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFF000000, 0xFFF8FC00, 0xFFF800F8, 0xFF00FCF8,
        0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFF0F0F0, 0xFF808080};

    /** No instances. */
    private Pix() {
    }

    /** The ARGB colour of a map character; ' ' is transparent. */
    static int colour(char k) {
        return k == ' ' ? 0 : COLOURS[KEYS.indexOf(k)];
    }

    /** An image whose rows are the '/'-separated rows of map ('.' white, ' ' transparent). */
    static Image image(String map, boolean mutable) {
        String[] rows = rows(map);
        int w = rows[0].length();
        int[] argb = new int[w * rows.length];
        for (int y = 0; y < rows.length; y++) {
            for (int x = 0; x < w; x++) {
                argb[y * w + x] = colour(rows[y].charAt(x));
            }
        }
        Image rgb = Image.createRGBImage(argb, w, rows.length, true);
        if (!mutable) {
            return rgb;
        }
        Image m = Image.createImage(w, rows.length);
        m.getGraphics().drawImage(rgb, 0, 0, Graphics.TOP | Graphics.LEFT);
        return m;
    }

    /** The rows of a map. */
    static String[] rows(String map) {
        int n = 1;
        for (int i = 0; i < map.length(); i++) {
            if (map.charAt(i) == '/') {
                n++;
            }
        }
        String[] r = new String[n];
        int start = 0;
        for (int i = 0; i < n; i++) {
            int end = map.indexOf('/', start);
            if (end < 0) {
                end = map.length();
            }
            r[i] = map.substring(start, end);
            start = end + 1;
        }
        return r;
    }

    /** An image read back as a map; '?' for a colour outside the map, ' ' for transparent. */
    static String picture(Image img) {
        int w = img.getWidth();
        int h = img.getHeight();
        int[] p = new int[w * h];
        img.getRGB(p, 0, w, 0, 0, w, h);
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < p.length; i++) {
            if (i > 0 && i % w == 0) {
                b.append('/');
            }
            b.append(key(p[i]));
        }
        return b.toString();
    }

    /** The map character of an ARGB pixel. */
    static char key(int argb) {
        if ((argb >>> 24) == 0) {
            return ' ';
        }
        for (int k = 0; k < COLOURS.length; k++) {
            if (COLOURS[k] == argb) {
                return KEYS.charAt(k);
            }
        }
        return '?';
    }

    /** A white mutable image of w by h. */
    static Image blank(int w, int h) {
        return Image.createImage(w, h);
    }

    /** The class name of what r throws, or "none". */
    static String outcome(Runnable r) {
        try {
            r.run();
            return "none";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }
}
