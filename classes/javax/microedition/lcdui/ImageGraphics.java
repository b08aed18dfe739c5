/*
 * The Graphics of a mutable image. Translation, colour, clip and saved-state changes are made
 * atomic against each other, since a game may hand one image's Graphics to several threads.
 */
package javax.microedition.lcdui;

final class ImageGraphics extends Graphics {
    /** A Graphics over the whole of image, in the reset state. */
    ImageGraphics(Image image) {
        width = image.width & 0x7FFF;
        height = image.height & 0x7FFF;
        destination = image;
        reset();
    }

    public synchronized void translate(int x, int y) {
        super.translate(x, y);
    }

    public synchronized void setColor(int rgb) {
        super.setColor(rgb);
    }

    public synchronized void setGrayScale(int value) {
        super.setGrayScale(value);
    }

    public synchronized int getClipX() {
        return super.getClipX();
    }

    public synchronized int getClipY() {
        return super.getClipY();
    }

    public synchronized void clipRect(int x, int y, int w, int h) {
        super.clipRect(x, y, w, h);
    }

    public synchronized void setClip(int x, int y, int w, int h) {
        super.setClip(x, y, w, h);
    }

    synchronized void push_context() {
        super.push_context();
    }

    synchronized void pop_context() {
        super.pop_context();
    }
}
