/*
 * The suites' three M3G scenes drawn by a full-screen Canvas of the headless screen: its paint
 * fills the Canvas with one 2D colour, binds Graphics3D to the paint's Graphics (translated,
 * so the viewport lands off the Canvas's corner), renders the World at the time of the kit's
 * goldens and releases the target. The frame must reach the screen surface: the screen's
 * pixels under the viewport are read back and compared with the kit's golden of the scene, and
 * the 2D colour must stay untouched around the viewport.
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.m3g.*;

public final class M3GCanvasTest implements VmTest {
    static final int W = M3GRenderTest.W;
    static final int H = M3GRenderTest.H;
    /** The 2D fill around the viewport, and its RGB565 form on the screen. */
    static final int FILL = 0xFF00FF;
    static final int FILL565 = 0xF81F;

    /** A Canvas whose paint shows one World through Graphics3D at a translation. */
    static final class SceneCanvas extends Canvas {
        World world;
        int tx;
        int ty;
        int paints;
        Throwable failure;

        SceneCanvas() {
            setFullScreenMode(true);
        }

        protected void paint(Graphics g) {
            g.setColor(FILL);
            g.fillRect(0, 0, getWidth(), getHeight());
            if (world == null) {
                return;
            }
            g.translate(tx, ty);
            Graphics3D g3d = Graphics3D.getInstance();
            try {
                g3d.bindTarget(g, true, 0);
                try {
                    g3d.setViewport(0, 0, W, H);
                    g3d.render(world);
                } finally {
                    g3d.releaseTarget();
                }
            } catch (Throwable t) {
                failure = t;
            }
            g.translate(-tx, -ty);
            paints++;
        }
    }

    public void run(Check c) throws Throwable {
        if (MIDPToolkit.getToolkit() == null) {
            new VizEdaMidpToolkit();
        }
        TaskRequestBroker.getInstance().startWorker();
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay("M3GCanvasTest", null);
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        LcduiTest.startSystemEvents();
        try {
            scenes(c, d);
        } finally {
            LcduiTest.stopSystemEvents();
            LcduiAccess.switchForeground(d, null);
            LcduiAccess.setDisplayActive(d, false);
            TaskRequestBroker.getInstance().stopWorker();
        }
    }

    private void scenes(Check c, Display d) throws Throwable {
        final SceneCanvas canvas = new SceneCanvas();
        d.setCurrent(canvas);
        c.that(LcduiTest.await(new LcduiTest.Cond() {
            public boolean holds() {
                return canvas.isShown();
            }
        }), "the Canvas is shown");
        String[] names = {"swerve", "pogoroo", "skaterboy"};
        // Viewport corners inside the Canvas: each leaves the 2D fill on some side.
        int[][] at = {{8, 8}, {30, 40}, {canvas.getWidth() - W - 8, canvas.getHeight() - H - 8}};
        for (int i = 0; i < names.length; i++) {
            byte[] file = M3GProbe.hostFile(0, names[i] + ".m3g");
            byte[] golden = M3GProbe.hostFile(1, names[i] + ".png");
            if (file == null || golden == null) {
                c.that(false, names[i] + ": the scene and its golden are readable");
                continue;
            }
            short[] want = new short[W * H];
            M3GProbe.readPlanes(M3GProbe.handle((Image2D) Loader.load(golden, 0)[0]), want, null);
            World world = worldOf(Loader.load(file, 0));
            if (world == null) {
                c.that(false, names[i] + ": a World among the roots");
                continue;
            }
            world.animate(500);
            canvas.world = world;
            canvas.tx = at[i][0];
            canvas.ty = at[i][1];
            int before = canvas.paints;
            canvas.repaint();
            canvas.serviceRepaints();
            c.that(canvas.paints > before, names[i] + ": the Canvas painted");
            c.that(canvas.failure == null, names[i] + ": Graphics3D drew without an exception ("
                + canvas.failure + ")");
            showsScene(c, names[i], at[i][0], at[i][1], want, 50);
        }
        c.that(Graphics3D.getInstance().getTarget() == null, "every paint released its target");
    }

    /**
     * Waits (rounds of 100 ms at most) until the screen shows the scene at (x, y) of the
     * Canvas: the copy to the screen may come on the next UI timer tick.
     */
    static void showsScene(Check c, String name, int x, int y, short[] want, int rounds)
        throws InterruptedException {
        int differ = W * H;
        int[] origin = null;
        for (int round = 0; round < rounds && differ > W * H / 100; round++) {
            Thread.sleep(100);
            origin = canvasOrigin();
            if (origin != null) {
                differ = differing(origin[0] + x, origin[1] + y, want);
            }
        }
        c.that(origin != null, name + ": the Canvas's 2D fill is on the screen");
        if (origin == null) {
            return;
        }
        c.that(differ <= W * H / 100, name + ": the screen matches the golden (" + differ
            + " pixels differ)");
        int ox = origin[0] + x;
        int oy = origin[1] + y;
        // The 2D fill survives next to each side of the viewport that has room for it.
        int[][] around = {{ox - 1, oy + H / 2}, {ox + W, oy + H / 2}, {ox + W / 2, oy - 1},
            {ox + W / 2, oy + H}};
        int kept = 0;
        int outside = 0;
        for (int i = 0; i < around.length; i++) {
            int px = around[i][0];
            int py = around[i][1];
            if (px < origin[0] || py < origin[1] || px >= 240 || py >= 320) {
                continue;
            }
            outside++;
            kept += ScreenProbe.pixel(px, py) == FILL565 ? 1 : 0;
        }
        c.that(outside > 0 && kept == outside, name + ": the 3D frame stays inside its viewport ("
            + kept + " of " + outside + " sides keep the fill)");
    }

    /** The screen position of the Canvas: its first pixel of the 2D fill, or null. */
    private static int[] canvasOrigin() {
        for (int y = 0; y < 320; y++) {
            for (int x = 0; x < 240; x++) {
                if (ScreenProbe.pixel(x, y) == FILL565) {
                    return new int[] {x, y};
                }
            }
        }
        return null;
    }

    /** How many screen pixels of the W x H box at (x, y) differ from want. */
    private static int differing(int x, int y, short[] want) {
        int n = 0;
        for (int j = 0; j < H; j++) {
            for (int i = 0; i < W; i++) {
                if (ScreenProbe.pixel(x + i, y + j) != (want[j * W + i] & 0xFFFF)) {
                    n++;
                }
            }
        }
        return n;
    }

    static World worldOf(Object3D[] roots) {
        for (int i = 0; i < roots.length; i++) {
            if (roots[i] instanceof World) {
                return (World) roots[i];
            }
        }
        return null;
    }
}
