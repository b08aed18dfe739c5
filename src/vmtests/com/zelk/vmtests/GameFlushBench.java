/*
 * The flush of a whole-screen GameCanvas frame, for counting by the qemu plugin (run by hand,
 * bench/gameflush_bench.py): a full-screen GameCanvas fills its whole buffer each frame, and
 * the 40 ms rule of the copies reads a clock the bench moves, so that every run of a kind makes
 * the same copies. Arguments: the frame count and the kind: "draw" (the fill alone), "sent"
 * (the fill and flushGraphics 40 ms after the last copy, copied at once) or "held" (the fill
 * and flushGraphics 20 ms after the last copy, held back, then 20 ms later the refresh the UI
 * timer's event makes).
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.lcdui.game.GameCanvasAccess;

public final class GameFlushBench {
    /** The full-screen game. */
    static final class Game extends GameCanvas {
        Game() {
            super(false);
            setFullScreenMode(true);
        }
    }

    /** No instances. */
    private GameFlushBench() {
    }

    public static void main(String[] args) throws Exception {
        int frames = Integer.parseInt(args[0]);
        String kind = args[1];
        if (!kind.equals("draw") && !kind.equals("sent") && !kind.equals("held")) {
            throw new IllegalArgumentException("kind draw, sent or held, not " + kind);
        }
        // The runtime's work alone: not the test trace's formatting of every copy.
        LcduiProbe.watchForm(false);
        new VizEdaMidpToolkit();
        TaskRequestBroker.getInstance().startWorker();
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay("GameFlushBench", null);
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        Game game = new Game();
        d.setCurrent(game);
        while (!game.isShown()) {
            Thread.sleep(10);
        }
        // The paints of the show are over before the frames start.
        Thread.sleep(500);
        LcduiProbe.stepBlitClock(40);
        Graphics g = GameCanvasAccess.graphicsOf(game);
        int w = game.getWidth();
        int h = game.getHeight();
        if (kind.equals("held")) {
            // A copy now, so that the first frame's flush 20 ms later is held back as every
            // later one is, 20 ms after the timer's copy of the frame before.
            game.flushGraphics();
        }
        for (int i = 0; i < frames; i++) {
            g.setColor((i * 40503) & 0xFFFF);
            g.fillRect(0, 0, w, h);
            if (kind.equals("sent")) {
                LcduiProbe.stepBlitClock(40);
                game.flushGraphics();
            } else if (kind.equals("held")) {
                LcduiProbe.stepBlitClock(20);
                game.flushGraphics();
                LcduiProbe.stepBlitClock(20);
                LcduiAccess.refreshDisplay(d);
            }
        }
        LcduiProbe.stepBlitClock(-1);
        System.out.println("frames " + frames + " " + kind + " " + w + "x" + h);
        LcduiAccess.switchForeground(d, null);
        LcduiAccess.setDisplayActive(d, false);
        TaskRequestBroker.getInstance().stopWorker();
    }
}
