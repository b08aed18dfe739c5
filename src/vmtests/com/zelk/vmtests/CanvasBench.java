/*
 * Canvas frames per second (run by hand, bench/canvas.cmake): a full-screen Canvas shown on
 * a Display, each frame a repaint, a paint of rectangles, text and an image into the cached
 * screen image, and its flush, driven by serviceRepaints; then the same with a GameCanvas
 * drawn into its buffer and flushed. Prints frames per second of each.
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.lcdui.game.GameCanvasAccess;

public final class CanvasBench {
    /** The frame's picture: background, moving blocks, a sprite image and a line of text. */
    static void frame(Graphics g, Image sprite, int n, int w, int h) {
        g.setColor(0x204060);
        g.fillRect(0, 0, w, h);
        for (int i = 0; i < 20; i++) {
            g.setColor((i * 0x0B1713 + n * 0x010203) & 0xFFFFFF);
            g.fillRect((i * 37 + n) % w, (i * 53 + n * 2) % h, 24, 16);
        }
        g.drawImage(sprite, (n * 3) % w, h / 2, Graphics.TOP | Graphics.LEFT);
        g.setColor(0xFFFFFF);
        g.drawString("frame " + n, 2, 2, Graphics.TOP | Graphics.LEFT);
    }

    static final class Screen extends Canvas {
        final Image sprite;
        int n;

        Screen(Image sprite) {
            this.sprite = sprite;
            setFullScreenMode(true);
        }

        protected void paint(Graphics g) {
            frame(g, sprite, n, getWidth(), getHeight());
        }
    }

    static final class Game extends GameCanvas {
        Game() {
            super(false);
            setFullScreenMode(true);
        }
    }

    /** No instances. */
    private CanvasBench() {
    }

    public static void main(String[] args) throws Exception {
        int frames = args.length > 0 ? Integer.parseInt(args[0]) : 200;
        new VizEdaMidpToolkit();
        TaskRequestBroker.getInstance().startWorker();
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay("CanvasBench", null);
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        Image sprite = Image.createImage(32, 32);
        Graphics sg = sprite.getGraphics();
        sg.setColor(0xE0A000);
        sg.fillArc(0, 0, 32, 32, 0, 360);
        Screen s = new Screen(Image.createImage(sprite));
        d.setCurrent(s);
        while (!s.isShown()) {
            Thread.sleep(10);
        }
        long start = System.currentTimeMillis();
        for (int i = 0; i < frames; i++) {
            s.n = i;
            s.repaint();
            s.serviceRepaints();
        }
        long canvasMs = Math.max(System.currentTimeMillis() - start, 1);
        Game game = new Game();
        d.setCurrent(game);
        while (!game.isShown()) {
            Thread.sleep(10);
        }
        Graphics gg = GameCanvasAccess.graphicsOf(game);
        start = System.currentTimeMillis();
        for (int i = 0; i < frames; i++) {
            frame(gg, sprite, i, game.getWidth(), game.getHeight());
            game.flushGraphics();
        }
        long gameMs = Math.max(System.currentTimeMillis() - start, 1);
        System.out.println("Canvas: " + frames + " frames in " + canvasMs + " ms, " + (frames * 1000L / canvasMs)
            + " frames/s");
        System.out.println("GameCanvas: " + frames + " frames in " + gameMs + " ms, " + (frames * 1000L / gameMs)
            + " frames/s");
        LcduiAccess.switchForeground(d, null);
        LcduiAccess.setDisplayActive(d, false);
        TaskRequestBroker.getInstance().stopWorker();
    }
}
