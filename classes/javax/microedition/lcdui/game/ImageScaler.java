/*
 * Nearest-pixel scaling of an image into another, one row at a time, each source row read
 * once.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

final class ImageScaler {
    /** No instances. */
    private ImageScaler() {
    }

    /** source scaled to w by h at the top left of destination. */
    static void scale(Image source, Image destination, int w, int h) {
        Graphics g = destination.getGraphics();
        if (w == 0 || h == 0) {
            return;
        }
        int sw = source.getWidth();
        int sh = source.getHeight();
        int[] in = new int[sw];
        int[] out = new int[w];
        int row = 0;
        int rem = 0;
        int fetched = -1;
        for (int y = 0; y < h; y++) {
            if (row != fetched) {
                source.getRGB(in, 0, sw, 0, row, sw, 1);
                fetched = row;
            }
            scaleRow(in, sw, out, w);
            g.drawRGB(out, 0, w, 0, y, w, 1, true);
            row += sh / h;
            rem += sh % h;
            if (rem >= h) {
                rem -= h;
                row++;
            }
        }
    }

    /** in (sw pixels) scaled to w pixels by the same stepping rule. */
    static void scaleRow(int[] in, int sw, int[] out, int w) {
        int x = 0;
        int rem = 0;
        for (int i = 0; i < w; i++) {
            out[i] = in[x];
            x += sw / w;
            rem += sw % w;
            if (rem >= w) {
                rem -= w;
                x++;
            }
        }
    }
}
