/*
 * The runtime's door to the package-private members of the game package. Hidden from
 * applications by the listed API's rules.
 */
package javax.microedition.lcdui.game;

public final class GameCanvasAccess {
    /** No instances. */
    private GameCanvasAccess() {
    }

    public static void notifySizeChanged(GameCanvas g, int w, int h) {
        g.notifySizeChanged(w, h);
    }

    /** How many Graphics the buffer remembers (weakly). */
    public static int rememberedGraphics(GameCanvas g) {
        return g.buffer.rememberedGraphics();
    }

    /** The buffer image in use. */
    public static javax.microedition.lcdui.Image currentBuffer(GameCanvas g) {
        return g.buffer.getCurrent();
    }

    /** A Graphics of the buffer (the protected getGraphics). */
    public static javax.microedition.lcdui.Graphics graphicsOf(GameCanvas g) {
        return g.getGraphics();
    }
}
