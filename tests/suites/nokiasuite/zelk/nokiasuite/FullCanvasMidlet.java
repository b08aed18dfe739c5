/*
 * A MIDlet of the Nokia UI end-to-end run: a FullCanvas that draws with DirectGraphics
 * (triangles, a polygon, ARGB and 565 pixels, a flipped image, a triangle of alpha 0) and, on
 * the key 5, plays a ringing tone through Sound while its listener's events go to the console.
 * The run reads the screen back and records the sound; it computes what both must be from the
 * same figures, which is why they are spelled out here as plain numbers.
 */
package zelk.nokiasuite;

import com.nokia.mid.sound.Sound;
import com.nokia.mid.sound.SoundListener;
import com.nokia.mid.ui.DirectGraphics;
import com.nokia.mid.ui.DirectUtils;
import com.nokia.mid.ui.FullCanvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

public class FullCanvasMidlet extends MIDlet implements SoundListener {
    static final int BACKGROUND = 0x000080;
    static final int MARK = 0xFFFF00;

    private final Canvas canvas = new Canvas();
    private Sound sound;

    /** The FullCanvas; a key 5 marks the corner and plays the tone. */
    final class Canvas extends FullCanvas {
        boolean marked;

        protected void paint(Graphics g) {
            draw(g, getWidth(), getHeight(), marked);
        }

        protected void keyPressed(int key) {
            System.out.println("nokia: key " + key);
            if (key == KEY_NUM5) {
                marked = true;
                repaint();
                playTone();
            }
        }
    }

    /** Pixel (i, j) of the 16 x 16 ARGB block: every fourth diagonal clear, else a ramp. */
    static int argbPixel(int i, int j) {
        return (i + j) % 4 == 0 ? 0x00FFFFFF : 0xFF000000 | (i * 16) << 16 | (j * 16) << 8 | 0x40;
    }

    /** Pixel (i, j) of the 16 x 16 RGB565 block. */
    static short shortPixel(int i, int j) {
        return (short) ((i * 2) << 11 | (j * 4) << 5 | (i + j));
    }

    static void draw(Graphics g, int w, int h, boolean marked) {
        g.setColor(BACKGROUND);
        g.fillRect(0, 0, w, h);
        DirectGraphics dg = DirectUtils.getDirectGraphics(g);
        dg.fillTriangle(20, 20, 100, 20, 20, 100, 0xFFFF0000);
        dg.fillPolygon(new int[] {0, 140, 220, 220, 140}, 1, new int[] {20, 20, 60, 60}, 0, 4, 0xFF00FF00);
        dg.fillTriangle(140, 70, 220, 70, 180, 110, 0x00FFFFFF);
        int[] argb = new int[16 * 16];
        short[] rgb565 = new short[16 * 16];
        for (int j = 0; j < 16; j++) {
            for (int i = 0; i < 16; i++) {
                argb[j * 16 + i] = argbPixel(i, j);
                rgb565[j * 16 + i] = shortPixel(i, j);
            }
        }
        dg.drawPixels(argb, true, 0, 16, 20, 140, 16, 16, 0, DirectGraphics.TYPE_INT_8888_ARGB);
        dg.drawPixels(rgb565, false, 0, 16, 60, 140, 16, 16, 0, DirectGraphics.TYPE_USHORT_565_RGB);
        // Columns of a red and blue ramp under a black top row, drawn mirrored left to right.
        Image img = DirectUtils.createImage(16, 16, 0xFFFFFFFF);
        Graphics ig = img.getGraphics();
        for (int x = 0; x < 16; x++) {
            ig.setColor((x * 16) << 16 | (255 - x * 16));
            ig.fillRect(x, 0, 1, 16);
        }
        ig.setColor(0);
        ig.fillRect(0, 0, 16, 1);
        dg.drawImage(img, 100, 140, Graphics.TOP | Graphics.LEFT, DirectGraphics.FLIP_HORIZONTAL);
        if (marked) {
            g.setColor(MARK);
            g.fillRect(200, 280, 20, 20);
        }
    }

    /**
     * The ringing tone: two commands (the programming command, then a sound command whose
     * temporary song has one pattern): tempo 100 beats a minute, A in the default scale for a
     * beat, a rest of half a beat, C for a beat.
     */
    static byte[] tone() {
        Bits b = new Bits();
        b.put(2, 8);                 // commands
        b.put(0x25, 7);              // ringing tone programming
        b.align();
        b.put(0x1D, 7);              // sound
        b.put(2, 3);                 // temporary song: no title
        b.put(1, 8);                 // one pattern
        b.put(0, 3);                 // pattern header
        b.put(0, 2);                 // pattern A
        b.put(0, 4);                 // no loop
        b.put(4, 8);                 // four instructions
        b.put(4, 3);                 // tempo
        b.put(12, 5);                //   100 beats a minute
        b.put(1, 3);                 // note
        b.put(10, 4);                //   A
        b.put(2, 3);                 //   a quarter note: one beat
        b.put(0, 2);                 //   no specifier
        b.put(1, 3);                 // note
        b.put(0, 4);                 //   a rest
        b.put(3, 3);                 //   an eighth: half a beat
        b.put(0, 2);
        b.put(1, 3);                 // note
        b.put(1, 4);                 //   C
        b.put(2, 3);                 //   one beat
        b.put(0, 2);
        b.align();
        b.put(0, 8);                 // no more commands
        return b.bytes();
    }

    /** Packs values most significant bit first. */
    static final class Bits {
        private final byte[] data = new byte[32];
        private int bit;

        void put(int value, int n) {
            for (int k = n - 1; k >= 0; k--) {
                if ((value >> k & 1) != 0) {
                    data[bit >> 3] |= (byte) (0x80 >> (bit & 7));
                }
                bit++;
            }
        }

        void align() {
            bit = (bit + 7) & ~7;
        }

        byte[] bytes() {
            byte[] out = new byte[bit >> 3];
            System.arraycopy(data, 0, out, 0, out.length);
            return out;
        }
    }

    void playTone() {
        try {
            if (sound == null) {
                sound = new Sound(tone(), Sound.FORMAT_TONE);
                sound.setSoundListener(this);
            }
            sound.play(1);
            System.out.println("nokia: play state " + sound.getState());
        } catch (RuntimeException e) {
            System.out.println("nokia: play failed " + e);
        }
    }

    public void soundStateChanged(Sound s, int event) {
        System.out.println("nokia: sound event " + event);
    }

    protected void startApp() {
        try {
            canvas.addCommand(new Command("No", Command.OK, 1));
            System.out.println("nokia: addCommand accepted");
        } catch (IllegalStateException e) {
            System.out.println("nokia: addCommand refused");
        }
        System.out.println("nokia: canvas " + canvas.getWidth() + "x" + canvas.getHeight());
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (sound != null) {
            sound.release();
        }
        System.out.println("nokia: destroyApp");
    }
}
