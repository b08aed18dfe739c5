/*
 * The frame loop every MIDlet of the game benchmark shares: a thread that makes one frame a
 * period, as games written for MIDP 2.0 do (draw, show, sleep what is left of the period), and
 * counts them; the count is printed when the MIDlet ends, so that the benchmark can charge
 * its instructions to frames.
 */
package zelk.gamebench;

import javax.microedition.midlet.MIDlet;

abstract class Frames implements Runnable {
    /** The side of the box the box MIDlets change each frame, and where it lies. */
    static final int BOX = 60;
    static final int BOX_X = 90;
    static final int BOX_Y = 120;

    private final int period;
    private volatile boolean running = true;
    private int frames;

    Frames(int period) {
        this.period = period;
    }

    /** Makes and shows frame number n. */
    abstract void frame(int n);

    public void run() {
        long next = System.currentTimeMillis();
        while (running) {
            frame(frames);
            frames++;
            next += period;
            long wait = next - System.currentTimeMillis();
            if (wait < 1) {
                // Behind: the next frame starts from now, as a game that cannot keep up would.
                next = System.currentTimeMillis();
                wait = 1;
            }
            try {
                Thread.sleep(wait);
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    /** Starts the loop on a thread of its own. */
    void start() {
        new Thread(this).start();
    }

    /** Ends the loop and prints the frames made, as "frames N" with the MIDlet's name. */
    void stop(MIDlet m) {
        running = false;
        System.out.println("frames " + frames + " " + m.getClass().getName());
    }

    /**
     * The colour of frame n, exact in RGB565: one of 65,536, none repeated within 65,536 frames
     * (an odd step through the 16-bit values), so that any two frames a window shows differ
     * however many frames it skips between them.
     */
    static int colour(int n) {
        int v = (n * 40503) & 0xFFFF;
        return (v >> 11) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
    }
}
