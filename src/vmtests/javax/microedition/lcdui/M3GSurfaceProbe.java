/*
 * Graphics forms the 3D tests bind to that applications cannot make: one without any surface
 * and one that draws to the screen.
 */
package javax.microedition.lcdui;

public final class M3GSurfaceProbe {
    private M3GSurfaceProbe() {
    }

    /** A Graphics of the size with no surface behind it. */
    public static Graphics detached(int width, int height) {
        Graphics g = new Graphics();
        g.resize(width, height);
        return g;
    }

    /** The image's Graphics marked as the screen's. */
    public static Graphics screen(Image image) {
        Graphics g = image.getGraphics();
        g.setScreenGraphicsBehavior(true);
        return g;
    }
}
