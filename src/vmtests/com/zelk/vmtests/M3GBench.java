/*
 * Frames per second of a suite's M3G scene through the Java 3D API (run by hand,
 * bench/m3g_api.cmake): skaterboy.m3g is loaded with Loader, and each frame animates its World
 * 33 ms further and renders it through Graphics3D, first into a mutable Image of the kit
 * goldens' size (176 x 208), then onto a full-screen Canvas shown on a Display (bind in paint,
 * render, release, flush to the screen). Arguments: frames per kind, then optionally the one
 * kind to run ("image" or "canvas"), so that a run's instruction count holds one kind only.
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.m3g.Graphics3D;
import javax.microedition.m3g.Loader;
import javax.microedition.m3g.World;

public final class M3GBench {
    static final int W = 176;
    static final int H = 208;

    /** A full-screen Canvas that renders the World at its current time in every paint. */
    static final class SceneCanvas extends Canvas {
        final World world;

        SceneCanvas(World world) {
            this.world = world;
            setFullScreenMode(true);
        }

        protected void paint(Graphics g) {
            Graphics3D g3d = Graphics3D.getInstance();
            g3d.bindTarget(g, true, 0);
            try {
                g3d.render(world);
            } finally {
                g3d.releaseTarget();
            }
        }
    }

    /** No instances. */
    private M3GBench() {
    }

    public static void main(String[] args) throws Exception {
        int frames = args.length > 0 ? Integer.parseInt(args[0]) : 100;
        String only = args.length > 1 ? args[1] : null;
        byte[] file = M3GProbe.hostFile(0, "skaterboy.m3g");
        if (file == null) {
            System.out.println("M3GBench: skaterboy.m3g is not readable");
            return;
        }
        World world = M3GCanvasTest.worldOf(Loader.load(file, 0));
        if (only == null || only.equals("image")) {
            image(world, frames);
        }
        if (only == null || only.equals("canvas")) {
            canvas(world, frames);
        }
    }

    /** Frames rendered into a mutable Image. */
    static void image(World world, int frames) {
        Image image = Image.createImage(W, H);
        Graphics g = image.getGraphics();
        Graphics3D g3d = Graphics3D.getInstance();
        long start = System.currentTimeMillis();
        for (int i = 0; i < frames; i++) {
            world.animate(i * 33);
            g3d.bindTarget(g, true, 0);
            try {
                g3d.render(world);
            } finally {
                g3d.releaseTarget();
            }
        }
        long imageMs = Math.max(System.currentTimeMillis() - start, 1);
        System.out.println("Graphics3D into a " + W + "x" + H + " Image: " + frames + " frames in " + imageMs
            + " ms, " + (frames * 1000L / imageMs) + " frames/s");
    }

    /** Frames rendered in the paint of a Canvas shown on a Display. */
    static void canvas(World world, int frames) throws InterruptedException {
        new VizEdaMidpToolkit();
        TaskRequestBroker.getInstance().startWorker();
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay("M3GBench", null);
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        SceneCanvas canvas = new SceneCanvas(world);
        d.setCurrent(canvas);
        while (!canvas.isShown()) {
            Thread.sleep(10);
        }
        long start = System.currentTimeMillis();
        for (int i = 0; i < frames; i++) {
            world.animate(i * 33);
            canvas.repaint();
            canvas.serviceRepaints();
        }
        long canvasMs = Math.max(System.currentTimeMillis() - start, 1);
        System.out.println("Graphics3D onto a " + canvas.getWidth() + "x" + canvas.getHeight() + " Canvas: "
            + frames + " frames in " + canvasMs + " ms, " + (frames * 1000L / canvasMs) + " frames/s");
        LcduiAccess.switchForeground(d, null);
        LcduiAccess.setDisplayActive(d, false);
        TaskRequestBroker.getInstance().stopWorker();
    }
}
