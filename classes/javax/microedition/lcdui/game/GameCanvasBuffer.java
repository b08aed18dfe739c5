/*
 * The off-screen buffer of a GameCanvas: one mutable image per screen orientation, the one in
 * use, and every Graphics handed out (held weakly), which a rotation redirects to the new
 * image after scaling the picture into it.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;

final class GameCanvasBuffer {
    final Image portraitImage;
    final Image landscapeImage;
    private Image current;
    Graphics lastGraphics;
    final WeakList graphicsRefs;
    int cleanupThreshold;
    int width;
    int height;

    GameCanvasBuffer(int w, int h) {
        portraitImage = Image.createImage(w, h);
        landscapeImage = Image.createImage(h, w);
        current = portraitImage;
        graphicsRefs = new WeakList();
        cleanupThreshold = 128;
        width = w;
        height = h;
    }

    synchronized Image getCurrent() {
        return current;
    }

    synchronized void setCurrent(Image i) {
        current = i;
    }

    /** A new Graphics over the current image, remembered weakly; prunes past the threshold. */
    Graphics getGraphics() {
        Graphics g = getCurrent().getGraphics();
        lastGraphics = g;
        synchronized (graphicsRefs) {
            graphicsRefs.add(g);
            if (graphicsRefs.size() >= cleanupThreshold) {
                System.gc();
                for (int i = 0; i < graphicsRefs.size();) {
                    if (graphicsRefs.get(i) == null) {
                        graphicsRefs.remove(i);
                    } else {
                        i++;
                    }
                }
                if (graphicsRefs.size() >= cleanupThreshold) {
                    cleanupThreshold *= 2;
                }
            }
        }
        return lastGraphics;
    }

    /** A size change: only a change of orientation swaps and scales the buffer. */
    void resize(int w, int h) {
        boolean flip = (width <= height && w > h) || (width >= height && w < h);
        if (!flip) {
            return;
        }
        width = w;
        height = h;
        Image from = getCurrent();
        Image to = from == portraitImage ? landscapeImage : portraitImage;
        ImageScaler.scale(from, to, to.getWidth(), to.getHeight());
        setCurrent(to);
        synchronized (graphicsRefs) {
            for (int i = 0; i < graphicsRefs.size();) {
                Graphics g = (Graphics) graphicsRefs.get(i);
                if (g == null) {
                    graphicsRefs.remove(i);
                } else {
                    LcduiAccess.retargetGraphics(g, to);
                    i++;
                }
            }
        }
    }

    /** The number of Graphics remembered (for checks of the pruning). */
    int rememberedGraphics() {
        synchronized (graphicsRefs) {
            return graphicsRefs.size();
        }
    }
}
