/*
 * The ordered layers of a game scene and the view window through which they are painted.
 * Index 0 is on top; painting runs from the bottom up. The array grows by four slots.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;

public class LayerManager {
    int count;
    Layer[] layers;
    int viewX;
    int viewY;
    int viewWidth;
    int viewHeight;

    public LayerManager() {
        layers = new Layer[4];
        setViewWindow(0, 0, Integer.MAX_VALUE, Integer.MAX_VALUE);
    }

    public void append(Layer l) {
        if (l == null) {
            throw new NullPointerException();
        }
        removeImpl(l);
        addImpl(l, count);
    }

    public void insert(Layer l, int index) {
        if (l == null) {
            throw new NullPointerException();
        }
        if (indexOf(l) < 0) {
            if (index < 0 || index > count) {
                throw new IndexOutOfBoundsException();
            }
        } else {
            if (index < 0 || index >= count) {
                throw new IndexOutOfBoundsException();
            }
            removeImpl(l);
        }
        addImpl(l, index);
    }

    public Layer getLayerAt(int index) {
        if (index < 0 || index >= count) {
            throw new IndexOutOfBoundsException();
        }
        return layers[index];
    }

    public int getSize() {
        return count;
    }

    public void remove(Layer l) {
        if (l == null) {
            throw new NullPointerException();
        }
        removeImpl(l);
    }

    public void paint(Graphics g, int x, int y) {
        if (g == null) {
            throw new NullPointerException();
        }
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.translate(x - viewX, y - viewY);
        g.clipRect(viewX, viewY, viewWidth, viewHeight);
        for (int i = count - 1; i >= 0; i--) {
            Layer l = layers[i];
            if (l.visible) {
                l.paint(g);
            }
        }
        g.translate(-x + viewX, -y + viewY);
        g.setClip(cx, cy, cw, ch);
    }

    public void setViewWindow(int x, int y, int width, int height) {
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException();
        }
        viewX = x;
        viewY = y;
        viewWidth = width;
        viewHeight = height;
    }

    /** The index of l (by identity), searched from the bottom, or -1. */
    private int indexOf(Layer l) {
        for (int i = count - 1; i >= 0; i--) {
            if (layers[i] == l) {
                return i;
            }
        }
        return -1;
    }

    /** Puts l at index, shifting the layers at and below it down; grows by four when full. */
    private void addImpl(Layer l, int index) {
        if (count == layers.length) {
            Layer[] bigger = new Layer[count + 4];
            System.arraycopy(layers, 0, bigger, 0, count);
            layers = bigger;
        }
        System.arraycopy(layers, index, layers, index + 1, count - index);
        layers[index] = l;
        count++;
    }

    /** Takes l out when present, shifting the layers below it up and clearing the freed slot. */
    private void removeImpl(Layer l) {
        int i = indexOf(l);
        if (i < 0) {
            return;
        }
        System.arraycopy(layers, i + 1, layers, i, count - i - 1);
        count--;
        layers[count] = null;
    }
}
