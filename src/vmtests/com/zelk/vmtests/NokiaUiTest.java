/*
 * The Nokia UI API over the LCDUI core: the manipulation table drawn and compared with the
 * naive turned pictures, the one-bit layouts to and from ARGB 4444, the short and int pixel
 * formats drawn and read back, ARGB triangles and polygons, DirectUtils' images, FullCanvas
 * refusing commands and DeviceControl's checks. Expected pictures are drawn here by hand.
 */
package com.zelk.vmtests;

import com.nokia.mid.ui.DeviceControl;
import com.zelk.ams.MIDletMap;
import com.nokia.mid.ui.DirectGraphics;
import com.nokia.mid.ui.DirectUtils;
import com.nokia.mid.ui.FullCanvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.game.Sprite;

public final class NokiaUiTest implements VmTest {
    static final int H = DirectGraphics.FLIP_HORIZONTAL;
    static final int V = DirectGraphics.FLIP_VERTICAL;

    public void run(Check c) throws Throwable {
        manipulations(c);
        oneBit(c);
        shortPixels(c);
        intPixels(c);
        shapes(c);
        utils(c);
        fullCanvas(c);
        deviceControl(c);
    }

    /** A DirectGraphics over a new white image of w by h. */
    static DirectGraphics on(Image img) {
        return DirectUtils.getDirectGraphics(img.getGraphics());
    }

    /** The simple name of what a call threw, or "none". */
    static String name(Throwable t) {
        if (t == null) {
            return "none";
        }
        String n = t.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    private void manipulations(Check c) {
        Image six = Pix.image(SpriteTest.SIX, false);
        int[] rotations = {0, DirectGraphics.ROTATE_90, DirectGraphics.ROTATE_180, DirectGraphics.ROTATE_270};
        int[] flips = {0, H, V, H | V};
        int[][] table = {
            {Sprite.TRANS_NONE, Sprite.TRANS_MIRROR, Sprite.TRANS_MIRROR_ROT180, Sprite.TRANS_ROT180},
            {Sprite.TRANS_ROT270, Sprite.TRANS_MIRROR_ROT90, Sprite.TRANS_MIRROR_ROT270, Sprite.TRANS_ROT90},
            {Sprite.TRANS_ROT180, Sprite.TRANS_MIRROR_ROT180, Sprite.TRANS_MIRROR, Sprite.TRANS_NONE},
            {Sprite.TRANS_ROT90, Sprite.TRANS_MIRROR_ROT270, Sprite.TRANS_MIRROR_ROT90, Sprite.TRANS_ROT270}};
        for (int r = 0; r < 4; r++) {
            for (int f = 0; f < 4; f++) {
                Image img = Pix.blank(5, 5);
                on(img).drawImage(six, 1, 1, 0, rotations[r] | flips[f]);
                c.equal(SpriteTest.place(5, 5, SpriteTest.naive(SpriteTest.SIX, table[r][f]), 1, 1),
                    Pix.picture(img), "manipulation " + rotations[r] + " flips " + flips[f]);
            }
        }
        // Rotations turn counter-clockwise: ROTATE_90 puts the right column on top.
        Image img = Pix.blank(2, 3);
        on(img).drawImage(six, 0, 0, Graphics.TOP | Graphics.LEFT, DirectGraphics.ROTATE_90);
        c.equal("BM/GY/RK", Pix.picture(img), "ROTATE_90 turns counter-clockwise");
        Image anchored = Pix.blank(5, 4);
        on(anchored).drawImage(six, 4, 3, Graphics.BOTTOM | Graphics.RIGHT, 0);
        c.equal("...../.RGB./.KYM./.....", Pix.picture(anchored), "drawImage anchors like drawImage");
        int[] bad = {45, 0x8000, -1, 90 | 0x10000};
        for (int i = 0; i < bad.length; i++) {
            Throwable t = null;
            try {
                on(Pix.blank(2, 2)).drawImage(six, 0, 0, 0, bad[i]);
            } catch (Throwable e) {
                t = e;
            }
            c.equal("IllegalArgumentException", name(t), "manipulation " + bad[i] + " is refused");
        }
        Throwable t = null;
        try {
            on(Pix.blank(2, 2)).drawImage(null, 0, 0, 0, 0);
        } catch (Throwable e) {
            t = e;
        }
        c.equal("NullPointerException", name(t), "drawImage of null");
    }

    private void oneBit(Check c) {
        // A vertical band of three rows: the low three bits of each column byte.
        Image img = Pix.blank(4, 3);
        on(img).drawPixels(new byte[] {0x01, 0x02, 0x04, 0x07}, null, 0, 4, 0, 0, 4, 3, 0,
            DirectGraphics.TYPE_BYTE_1_GRAY_VERTICAL);
        c.equal("KWWK/WKWK/WWKK", Pix.picture(img), "one-bit vertical layout");
        img = Pix.blank(4, 3);
        on(img).drawPixels(new byte[] {0x01, 0x02, 0x04, 0x07}, new byte[] {0x07, 0x00, 0x07, 0x01}, 0, 4, 0, 0,
            4, 3, 0, DirectGraphics.TYPE_BYTE_1_GRAY_VERTICAL);
        c.equal("K.WK/W.W./W.K.", Pix.picture(img), "one-bit vertical layout with a mask");
        img = Pix.blank(3, 2);
        on(img).drawPixels(new byte[] {0x56}, null, 1, 3, 0, 0, 3, 2, 0, DirectGraphics.TYPE_BYTE_1_GRAY);
        c.equal("KWK/WKK", Pix.picture(img), "one-bit horizontal layout from a bit offset");

        Image src = Pix.image("K.K./.KK.", true);
        byte[] bits = new byte[1];
        byte[] mask = new byte[1];
        on(src).getPixels(bits, mask, 0, 4, 0, 0, 4, 2, DirectGraphics.TYPE_BYTE_1_GRAY);
        c.equal(0xA6, bits[0] & 0xFF, "one-bit horizontal read back");
        c.equal(0xFF, mask[0] & 0xFF, "an opaque image reads as an all-set mask");
        byte[] column = {(byte) 0xF0, (byte) 0xF0, (byte) 0xF0, (byte) 0xF0};
        on(src).getPixels(column, null, 0, 4, 0, 0, 4, 2, DirectGraphics.TYPE_BYTE_1_GRAY_VERTICAL);
        c.equal("F1 F2 F3 F0", hexes(column), "one-bit vertical read back leaves bits outside the area");

        String[] expected = {"NullPointerException", "ArrayIndexOutOfBoundsException", "IllegalArgumentException",
            "IllegalArgumentException", "ArrayIndexOutOfBoundsException", "IllegalArgumentException",
            "ArrayIndexOutOfBoundsException", "IllegalArgumentException"};
        for (int i = 0; i < expected.length; i++) {
            Throwable t = null;
            DirectGraphics dg = on(Pix.blank(4, 4));
            try {
                switch (i) {
                    case 0: dg.drawPixels((byte[]) null, null, 0, 8, 0, 0, 8, 1, 0, 1); break;
                    case 1: dg.drawPixels(new byte[1], null, 1, 8, 0, 0, 8, 1, 0, 1); break;
                    case 2: dg.drawPixels(new byte[1], null, 0, 8, 0, 0, 8, 1, 0, 2); break;
                    case 3: dg.drawPixels(new byte[1], null, 0, 4, 0, 0, 8, 1, 0, 1); break;
                    case 4: dg.drawPixels(new byte[2], new byte[1], 0, 8, 0, 0, 8, 2, 0, 1); break;
                    case 5: dg.getPixels(new byte[1], null, 0, 8, -1, 0, 8, 1, 1); break;
                    // The vertical layout's last band reaches past a short array.
                    case 6: dg.drawPixels(new byte[3], null, 0, 2, 0, 0, 2, 9, 0, -1); break;
                    default: dg.drawPixels(new byte[1], null, 0, 8, 0, 0, 8, 1, 45, 1); break;
                }
            } catch (Throwable e) {
                t = e;
            }
            c.equal(expected[i], name(t), "one-bit case " + i);
        }
    }

    static String hexes(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(i > 0 ? " " : "").append("0123456789ABCDEF".charAt(b[i] >> 4 & 15))
                .append("0123456789ABCDEF".charAt(b[i] & 15));
        }
        return s.toString();
    }

    private void shortPixels(Check c) {
        Image img = Pix.blank(4, 1);
        DirectGraphics dg = on(img);
        dg.drawPixels(new short[] {(short) 0xF800, 0x07E0, 0x001F, 0}, false, 0, 4, 0, 0, 4, 1, 0,
            DirectGraphics.TYPE_USHORT_565_RGB);
        c.equal("RGBK", Pix.picture(img), "565 pixels");
        short[] back = new short[4];
        dg.getPixels(back, 0, 4, 0, 0, 4, 1, DirectGraphics.TYPE_USHORT_565_RGB);
        c.equal("F800 07E0 001F 0000", shorts(back), "565 read back");
        dg.getPixels(back, 0, 4, 0, 0, 4, 1, DirectGraphics.TYPE_USHORT_4444_ARGB);
        c.equal("FF00 F0F0 F00F F000", shorts(back), "4444 read back");
        dg.getPixels(back, 0, 4, 0, 0, 4, 1, DirectGraphics.TYPE_USHORT_444_RGB);
        c.equal("0F00 00F0 000F 0000", shorts(back), "444 read back");
        int[] ints = new int[4];
        dg.getPixels(ints, 0, 4, 0, 0, 4, 1, DirectGraphics.TYPE_INT_888_RGB);
        c.equal(0x00F80000, ints[0], "888 read back has no alpha");

        img = Pix.blank(4, 1);
        on(img).drawPixels(new short[] {0x0F00, 0x00F0, 0x000F, 0x0FFF}, false, 0, 4, 0, 0, 4, 1, 0,
            DirectGraphics.TYPE_USHORT_444_RGB);
        c.equal("rgbW", Pix.picture(img), "444 pixels");
        img = Pix.blank(4, 1);
        on(img).drawPixels(new short[] {(short) 0xF000, 0x0F00, (short) 0xFF00, 0x0F00}, true, 0, 4, 0, 0, 4, 1, 0,
            DirectGraphics.TYPE_USHORT_4444_ARGB);
        c.equal("K.r.", Pix.picture(img), "4444 pixels with transparency");
        img = Pix.blank(1, 2);
        on(img).drawPixels(new short[] {(short) 0xF800, 0x07E0}, false, 0, 2, 0, 0, 2, 1,
            DirectGraphics.ROTATE_90, DirectGraphics.TYPE_USHORT_565_RGB);
        c.equal("G/R", Pix.picture(img), "short pixels turned counter-clockwise");

        String[] expected = {"IllegalArgumentException", "NullPointerException", "ArrayIndexOutOfBoundsException",
            "ArrayIndexOutOfBoundsException", "IllegalArgumentException", "IllegalArgumentException",
            "IllegalArgumentException", "IllegalArgumentException", "ArrayIndexOutOfBoundsException", "none"};
        for (int i = 0; i < expected.length; i++) {
            Throwable t = null;
            DirectGraphics g = on(Pix.blank(4, 4));
            try {
                switch (i) {
                    case 0: g.drawPixels(new short[4], false, 0, 2, 0, 0, 2, 2, 0, 555); break;
                    case 1: g.drawPixels((short[]) null, false, 0, 2, 0, 0, 2, 2, 0, 565); break;
                    case 2: g.drawPixels(new short[4], false, -1, 2, 0, 0, 2, 2, 0, 565); break;
                    case 3: g.drawPixels(new short[4], false, 1, 2, 0, 0, 2, 2, 0, 565); break;
                    case 4: g.drawPixels(new short[4], false, 0, 2, 0, 0, -1, 2, 0, 565); break;
                    case 5: g.drawPixels(new short[4], false, 0, 2, 0, 0, 2, 2, 45, 565); break;
                    case 6: g.getPixels(new short[4], 0, 2, 3, 3, 2, 2, 565); break;
                    case 7: g.getPixels(new int[4], 0, 2, 0, 0, 2, 2, 565); break;
                    case 8: g.getPixels(new int[3], 0, 2, 0, 0, 2, 2, 888); break;
                    default: g.drawPixels(new short[4], false, 0, 2, 0, 0, 0, 2, 0, 565); break;
                }
            } catch (Throwable e) {
                t = e;
            }
            c.equal(expected[i], name(t), "short pixel case " + i);
        }
    }

    static String shorts(short[] s) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < s.length; i++) {
            String h = Integer.toHexString(s[i] & 0xFFFF).toUpperCase();
            b.append(i > 0 ? " " : "").append("0000".substring(h.length())).append(h);
        }
        return b.toString();
    }

    private void intPixels(Check c) {
        Image img = Pix.blank(3, 2);
        on(img).drawPixels(new int[] {0, 0xFFF80000, 0x00000000, 0xFF0000F8}, true, 1, 3, 0, 0, 3, 1, 0,
            DirectGraphics.TYPE_INT_8888_ARGB);
        c.equal("R.B/...", Pix.picture(img), "8888 ints with transparency are drawn");
        img = Pix.blank(3, 2);
        on(img).drawPixels(new int[] {0x00F80000, 0x00000000, 0x000000F8, 0, 0x0000FC00, 0, 0}, true, 0, 4, 0, 0,
            3, 2, 0, DirectGraphics.TYPE_INT_888_RGB);
        c.equal("RKB/GKK", Pix.picture(img), "888 ints ignore alpha");
        img = Pix.blank(1, 2);
        on(img).drawPixels(new int[] {0xFFF80000, 0xFF00FC00}, false, 0, 2, 0, 0, 2, 1, DirectGraphics.ROTATE_90,
            DirectGraphics.TYPE_INT_888_RGB);
        c.equal("G/R", Pix.picture(img), "int pixels turned counter-clockwise");
        String[] expected = {"NullPointerException", "ArrayIndexOutOfBoundsException", "IllegalArgumentException",
            "IllegalArgumentException", "ArrayIndexOutOfBoundsException", "none"};
        for (int i = 0; i < expected.length; i++) {
            Throwable t = null;
            DirectGraphics g = on(Pix.blank(4, 4));
            try {
                switch (i) {
                    case 0: g.drawPixels((int[]) null, false, 0, 2, 0, 0, 2, 2, 0, 888); break;
                    case 1: g.drawPixels(new int[4], false, 5, 2, 0, 0, 2, 2, 0, 888); break;
                    case 2: g.drawPixels(new int[4], false, 0, 2, 0, 0, 2, 2, 0, 565); break;
                    case 3: g.drawPixels(new int[4], false, 0, 1, 0, 0, 2, 2, 0, 888); break;
                    case 4: g.drawPixels(new int[4], false, 1, 2, 0, 0, 2, 2, 0, 8888); break;
                    default: g.drawPixels(new int[4], false, 0, 2, 0, 0, 2, 0, 0, 888); break;
                }
            } catch (Throwable e) {
                t = e;
            }
            c.equal(expected[i], name(t), "int pixel case " + i);
        }
    }

    private void shapes(Check c) {
        Image img = Pix.blank(5, 4);
        DirectGraphics dg = on(img);
        dg.fillTriangle(0, 0, 0, 2, 2, 2, 0x00000000);
        dg.drawTriangle(0, 0, 0, 2, 2, 2, 0x00FF0000);
        dg.fillPolygon(new int[] {0, 4, 4}, 0, new int[] {0, 0, 3}, 0, 3, 0x00000000);
        c.equal("...../...../...../.....", Pix.picture(img), "alpha 0 draws nothing");
        dg.fillTriangle(0, 0, 0, 2, 2, 2, 0xFF000000);
        c.equal("K..../KK.../KKK../.....", Pix.picture(img), "fillTriangle in an ARGB colour");
        img = Pix.blank(4, 4);
        on(img).drawTriangle(0, 0, 3, 0, 0, 3, 0xFF0000F8);
        c.equal("BBBB/B.B./BB../B...", Pix.picture(img), "drawTriangle's three edges");
        img = Pix.blank(5, 4);
        Graphics g = img.getGraphics();
        g.translate(1, 1);
        DirectGraphics moved = DirectUtils.getDirectGraphics(g);
        moved.drawPolygon(new int[] {9, 0, 2, 2, 0}, 1, new int[] {0, 9, 9, 0, 0, 2, 2}, 3, 4, 0xFFF80000);
        c.equal("...../.RRR./.R.R./.RRR.", Pix.picture(img), "drawPolygon from offsets, translated");
        moved.fillPolygon(new int[] {0, 3, 3, 0}, 0, new int[] {0, 0, 3, 3}, 0, 4, 0xFF00FC00);
        c.equal('G', Pix.key(SpriteTest.pixel(img, 2, 2)), "fillPolygon fills inside");
        c.equal('.', Pix.key(SpriteTest.pixel(img, 0, 0)), "and not outside");
        String[] expected = {"NullPointerException", "ArrayIndexOutOfBoundsException", "ArrayIndexOutOfBoundsException",
            "none"};
        for (int i = 0; i < expected.length; i++) {
            Throwable t = null;
            try {
                switch (i) {
                    case 0: dg.fillPolygon(null, 0, new int[3], 0, 3, -1); break;
                    case 1: dg.drawPolygon(new int[3], 0, new int[3], 1, 3, -1); break;
                    case 2: dg.fillPolygon(new int[3], -1, new int[3], 0, 1, -1); break;
                    default: dg.drawPolygon(new int[3], 0, new int[3], 0, 0, -1); break;
                }
            } catch (Throwable e) {
                t = e;
            }
            c.equal(expected[i], name(t), "polygon case " + i);
        }
    }

    private void utils(Check c) {
        c.that(DirectUtils.getDirectGraphics(null) == null, "no DirectGraphics for null");
        Image img = Pix.blank(2, 1);
        Graphics g = img.getGraphics();
        DirectGraphics a = DirectUtils.getDirectGraphics(g);
        c.that(a != DirectUtils.getDirectGraphics(g), "each call makes a new DirectGraphics");
        c.equal(0, a.getAlphaComponent(), "a new DirectGraphics has alpha 0");
        c.equal(DirectGraphics.TYPE_USHORT_565_RGB, a.getNativePixelFormat(), "the native format is 565");
        a.setARGBColor(0x80000000);
        c.equal(0x80, a.getAlphaComponent(), "setARGBColor keeps the alpha byte");
        c.equal(0, g.getColor(), "and gives the Graphics the colour");
        g.fillRect(0, 0, 1, 1);
        char half = Pix.key(SpriteTest.pixel(img, 0, 0));
        c.that(half == '?', "the Graphics fills with the alpha (" + half + ")");
        a.setARGBColor(0xFF000000);
        g.fillRect(1, 0, 1, 1);
        c.equal('K', Pix.key(SpriteTest.pixel(img, 1, 0)), "an opaque ARGB colour fills solid");

        Image filled = DirectUtils.createImage(3, 2, 0x8000FC00);
        c.that(filled.isMutable(), "createImage(w, h, argb) is mutable");
        c.equal("GGG/GGG", Pix.picture(filled), "and filled with the colour, opaque");
        Image decoded = DirectUtils.createImage(GraphicsTest.PNG, 0, GraphicsTest.PNG.length);
        c.that(decoded.isMutable(), "createImage(bytes) is mutable");
        c.equal("RGB/A.K", Pix.picture(decoded), "and holds the decoded picture on white");
        Throwable t = null;
        try {
            DirectUtils.createImage(0, 1, 0);
        } catch (Throwable e) {
            t = e;
        }
        c.equal("IllegalArgumentException", name(t), "createImage of width 0");
    }

    /** A FullCanvas that draws nothing. */
    static final class Full extends FullCanvas {
        protected void paint(Graphics g) {
        }
    }

    private void fullCanvas(Check c) {
        Full f = new Full();
        Throwable t = null;
        try {
            f.addCommand(null);
        } catch (Throwable e) {
            t = e;
        }
        c.equal("IllegalStateException", name(t), "FullCanvas.addCommand(null)");
        t = null;
        try {
            f.addCommand(new Command("x", Command.OK, 1));
        } catch (Throwable e) {
            t = e;
        }
        c.equal("IllegalStateException", name(t), "FullCanvas.addCommand");
        t = null;
        try {
            f.setCommandListener(null);
        } catch (Throwable e) {
            t = e;
        }
        c.equal("IllegalStateException", name(t), "FullCanvas.setCommandListener");
        c.equal(-6, FullCanvas.KEY_SOFTKEY1, "the soft key codes");
    }

    /** Runs the DeviceControl cases inside a MIDlet context whose Display is in the background. */
    private void deviceControl(Check c) {
        deviceCases(c, "without a MIDlet context");
        MIDletMap saved = MIDletMap.currentMidletMap();
        MIDletMap m = new MIDletMap(false);
        MIDletMap.setCurrentMidletMap(m);
        try {
            m.display = LcduiAccess.initDisplay("NokiaUiTest", null);
            c.that(!m.display.vibrate(10), "a Display in the background cannot vibrate");
            deviceCases(c, "with a Display in the background");
        } finally {
            MIDletMap.setCurrentMidletMap(saved);
        }
    }

    private void deviceCases(Check c, String where) {
        String[] expected = {"IllegalArgumentException", "IllegalArgumentException", "IllegalArgumentException",
            "IllegalArgumentException", "IllegalArgumentException", "none", "none", "none", "none", "none"};
        for (int i = 0; i < expected.length; i++) {
            Throwable t = null;
            try {
                switch (i) {
                    case 0: DeviceControl.setLights(1, 50); break;
                    case 1: DeviceControl.setLights(0, 101); break;
                    case 2: DeviceControl.setLights(0, -1); break;
                    case 3: DeviceControl.startVibra(-1, 100); break;
                    case 4: DeviceControl.startVibra(101, 100); break;
                    case 5: DeviceControl.setLights(0, 50); break;
                    // The device has a vibrator (device property 1): a Display that cannot
                    // vibrate now (in the background) is no error.
                    case 6: DeviceControl.startVibra(50, Long.MAX_VALUE); break;
                    case 7: DeviceControl.startVibra(0, 100); break;
                    case 8: DeviceControl.stopVibra(); break;
                    default: DeviceControl.flashLights(Long.MAX_VALUE); break;
                }
            } catch (Throwable e) {
                t = e;
            }
            c.equal(expected[i], name(t), "DeviceControl case " + i + " " + where);
        }
    }
}
