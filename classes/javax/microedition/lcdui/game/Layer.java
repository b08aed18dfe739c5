/*
 * The base of the game layers: a rectangle with a position and a visibility that a
 * LayerManager or the game paints. Subclasses change the size only through the two
 * checked setters, so a layer's size is never negative.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;

public abstract class Layer {
    int x;
    int y;
    int width;
    int height;
    boolean visible;

    /** A visible layer of the given size; a negative size is refused. */
    Layer(int width, int height) {
        visible = true;
        setWidthImpl(width);
        setHeightImpl(height);
    }

    public void setPosition(int x, int y) {
        this.x = x;
        this.y = y;
    }

    public void move(int dx, int dy) {
        x += dx;
        y += dy;
    }

    public void setVisible(boolean visible) {
        this.visible = visible;
    }

    public abstract void paint(Graphics g);

    /** Stores the width; a negative one is refused. */
    void setWidthImpl(int width) {
        if (width < 0) {
            throw new IllegalArgumentException();
        }
        this.width = width;
    }

    /** Stores the height; a negative one is refused. */
    void setHeightImpl(int height) {
        if (height < 0) {
            throw new IllegalArgumentException();
        }
        this.height = height;
    }

    public final int getX() {
        return x;
    }

    public final int getY() {
        return y;
    }

    public final int getWidth() {
        return width;
    }

    public final int getHeight() {
        return height;
    }

    public final boolean isVisible() {
        return visible;
    }
}
