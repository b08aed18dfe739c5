/*
 * A MIDlet of the 3D end-to-end run: at start it loads the scene packed in its own JAR with
 * Loader, animates the World to 500 ms and shows a full-screen Canvas that fills itself with
 * one colour and renders the World through Graphics3D into a 176 x 208 viewport 8 pixels in
 * from its top left corner.
 */
package zelk.m3gsuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.m3g.Graphics3D;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.Object3D;
import javax.microedition.m3g.World;
import javax.microedition.midlet.MIDlet;

public class SceneMidlet extends MIDlet {
    /** The 2D colour around the viewport. */
    static final int FILL = 0xFF00FF;

    private World world;

    private final Canvas canvas = new Canvas() {
        protected void paint(Graphics g) {
            g.setColor(FILL);
            g.fillRect(0, 0, getWidth(), getHeight());
            if (world == null) {
                return;
            }
            Graphics3D g3d = Graphics3D.getInstance();
            g3d.bindTarget(g, true, 0);
            try {
                g3d.setViewport(8, 8, 176, 208);
                g3d.render(world);
            } finally {
                g3d.releaseTarget();
            }
        }
    };

    protected void startApp() {
        try {
            Object3D[] roots = Loader.load("/scene.m3g");
            for (int i = 0; i < roots.length && world == null; i++) {
                if (roots[i] instanceof World) {
                    world = (World) roots[i];
                }
            }
            System.out.println("scene: " + roots.length + " roots, world " + (world != null));
            if (world != null) {
                world.animate(500);
            }
        } catch (Exception e) {
            System.out.println("scene: " + e);
        }
        canvas.setFullScreenMode(true);
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
