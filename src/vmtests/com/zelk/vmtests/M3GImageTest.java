/*
 * Graphics3D's binding rules over LCDUI Graphics and Image2D targets, Image2D's conversion of
 * LCDUI pixels into the engine's planes, and PNG data of every colour type decoded into
 * images (test-made files: stored deflate blocks, real CRCs), with truncated and oversized
 * files refused.
 */
package com.zelk.vmtests;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.m3g.*;

public final class M3GImageTest implements VmTest {
    public void run(Check c) throws Throwable {
        binding(c);
        conversion(c);
        png(c);
    }

    /** Runs r and names the exception class it throws (null for none). */
    static String thrown(Runnable r) {
        try {
            r.run();
            return null;
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }

    private void binding(Check c) {
        final Graphics3D g3d = Graphics3D.getInstance();
        c.that(g3d == Graphics3D.getInstance(), "one instance");
        final Graphics g = Image.createImage(40, 30).getGraphics();
        final Graphics wide = Image.createImage(1100, 8).getGraphics();
        final Image2D target = new Image2D(Image2D.RGB, 16, 16);
        Object[][] cases = {
            {"hints with bit 0", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { g3d.bindTarget(g, true, 1); } }},
            {"all four hints", null, new Runnable() {
                public void run() { g3d.bindTarget(g, true, 0x1E); } }},
            {"binding while bound", "java.lang.IllegalStateException", new Runnable() {
                public void run() { g3d.bindTarget(g); } }},
            {"render(null world) while bound", "java.lang.NullPointerException", new Runnable() {
                public void run() { g3d.render((World) null); } }},
            {"setViewport width 0", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { g3d.setViewport(0, 0, 0, 10); } }},
            {"release", null, new Runnable() {
                public void run() { g3d.releaseTarget(); } }},
            {"release while unbound", null, new Runnable() {
                public void run() { g3d.releaseTarget(); } }},
            {"render(null world) unbound", "java.lang.IllegalStateException", new Runnable() {
                public void run() { g3d.render((World) null); } }},
            {"clear unbound", "java.lang.IllegalStateException", new Runnable() {
                public void run() { g3d.clear(null); } }},
            {"a clip wider than 1024", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { g3d.bindTarget(wide); } }},
            {"null target", "java.lang.NullPointerException", new Runnable() {
                public void run() { g3d.bindTarget(null); } }},
            {"a String target", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { g3d.bindTarget("x"); } }},
            {"an Image2D target", null, new Runnable() {
                public void run() { g3d.bindTarget(target); g3d.releaseTarget(); } }},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], thrown((Runnable) cases[i][2]), (String) cases[i][0]);
        }
        c.that(g3d.getTarget() == null, "nothing bound after the table");

        g3d.setViewport(5, 6, 7, 8);
        c.that(g3d.getViewportX() == 5 && g3d.getViewportHeight() == 8, "an unbound viewport is kept");
        g.translate(10, 20);
        g3d.bindTarget(g);
        c.that(g3d.getTarget() == g, "bound to the Graphics");
        g3d.setViewport(0, 0, 30, 20);
        c.equal(0, g3d.getViewportX(), "getViewportX is untranslated");
        g3d.releaseTarget();
        g.translate(-10, -20);

        // A bind the engine refuses leaves the context unbound, so later binds work.
        Graphics noSurface = Image.createImage(20, 20).getGraphics();
        M3GProbe.retarget(noSurface, null);
        String refused = thrown(new BindRunnable(g3d, noSurface));
        c.that(refused != null, "a Graphics without a surface is refused (" + refused + ")");
        c.that(g3d.getTarget() == null, "the refused target is not bound");
        c.equal(null, thrown(new BindRunnable(g3d, g)), "a later bind succeeds");
        g3d.releaseTarget();

        // A surface that changed between bind and drawing (narrower, other stride) is drawn by
        // its new description: the 40x30 clip is cut to the new 20-pixel width, and nothing
        // lands in the rows below 30 that the old stride would have reached.
        Image big = Image.createImage(40, 30);
        Image narrow = Image.createImage(20, 60);
        Graphics moving = big.getGraphics();
        g3d.bindTarget(moving);
        M3GProbe.retarget(moving, narrow);
        Background red = new Background();
        red.setColor(0xFFFF0000);
        g3d.clear(red);
        g3d.releaseTarget();
        int[] px = new int[20 * 60];
        narrow.getRGB(px, 0, 20, 0, 0, 20, 60);
        c.equal(0xF800, rgb565(px[10 * 20 + 5]), "the new surface is cleared inside the clip");
        c.equal(0xFFFF, rgb565(px[45 * 20 + 5]), "rows past the clip are not written");
        int[] old = new int[40 * 30];
        big.getRGB(old, 0, 40, 0, 0, 40, 30);
        c.equal(0xFFFF, rgb565(old[5 * 40 + 5]), "the old surface is left alone");

        // Releasing the screen's Graphics marks the whole display; an image marks nothing.
        Image screenImage = Image.createImage(24, 12);
        Graphics screen = screenImage.getGraphics();
        M3GProbe.markScreen(screen);
        g3d.bindTarget(screen);
        int[] box = M3GProbe.takeDirty(screenImage);
        c.that(box != null && box[0] == 0 && box[1] == 0 && box[2] == 23 && box[3] == 11,
            "the screen's whole surface is dirty after bind");
        g3d.releaseTarget();
        box = M3GProbe.takeDirty(screenImage);
        c.that(box != null && box[0] == 0 && box[1] == 0 && box[2] == 23 && box[3] == 11,
            "the screen's whole surface is dirty after release");
        Image plain = Image.createImage(8, 8);
        g3d.bindTarget(plain.getGraphics());
        g3d.releaseTarget();
        c.that(M3GProbe.takeDirty(plain) == null, "an Image target marks nothing");
    }

    static final class BindRunnable implements Runnable {
        final Graphics3D g3d;
        final Object target;

        BindRunnable(Graphics3D g3d, Object target) {
            this.g3d = g3d;
            this.target = target;
        }

        public void run() {
            g3d.bindTarget(target);
        }
    }

    /** The RGB565 value of an ARGB pixel read back from an LCDUI image. */
    static int rgb565(int p) {
        return ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
    }

    private static short[] colour(Image2D img) {
        short[] out = new short[img.getWidth() * img.getHeight()];
        M3GProbe.readPlanes(M3GProbe.handle(img), out, null);
        return out;
    }

    private static byte[] alpha(Image2D img) {
        byte[] out = new byte[img.getWidth() * img.getHeight()];
        M3GProbe.readPlanes(M3GProbe.handle(img), null, out);
        return out;
    }

    private void conversion(Check c) {
        // The conversion of exact ARGB values ({ARGB, format, mutable source, expected colour
        // (-1: not looked at), expected alpha (-1: not looked at)}), straight through the native.
        int[][] table = {
            {0xFFFFFFFF, Image2D.LUMINANCE, 0, 0xFFFF, -1},
            {0xFFFF0000, Image2D.LUMINANCE, 0, 0x4A69, -1},
            {0xFFFF0000, Image2D.RGB, 0, 0xF800, -1},
            {0x80FF0000, Image2D.RGBA, 0, 0xF800, 0x80},
            {0x4000FF00, Image2D.LUMINANCE_ALPHA, 0, ((149 >> 3) << 11) | ((149 >> 2) << 5) | (149 >> 3), 0x40},
            {0x7F0000FF, Image2D.ALPHA, 0, -1, 0x7F},
            {0xFF000000, Image2D.ALPHA, 1, -1, 0},
            {0x00FFFFFF, Image2D.ALPHA, 1, -1, 255},
        };
        for (int i = 0; i < table.length; i++) {
            int[] t = table[i];
            Image2D img = new Image2D(t[1], 2, 1);
            M3GProbe.setPixels(img, new int[] {t[0], t[0]}, 0, 0, 2, 1, t[2] != 0);
            if (t[3] >= 0) {
                c.equal(t[3], colour(img)[1] & 0xFFFF, "row " + i + ": colour");
            }
            if (t[4] >= 0) {
                c.equal(t[4], alpha(img)[1] & 0xFF, "row " + i + ": alpha");
            }
        }
        // From an LCDUI image: the format asked for, immutable, the pixels as getRGB gives them.
        int[] rgb = {0xFFFF0000, 0xFF0000FF};
        Image src = Image.createRGBImage(rgb, 2, 1, true);
        int[] seen = new int[2];
        src.getRGB(seen, 0, 2, 0, 0, 2, 1);
        Image2D fromLcdui = new Image2D(Image2D.RGBA, src);
        c.equal(Image2D.RGBA, fromLcdui.getFormat(), "the format asked for");
        c.that(!fromLcdui.isMutable(), "an image from LCDUI is immutable");
        c.equal(rgb565(seen[1]), colour(fromLcdui)[1] & 0xFFFF, "the LCDUI pixel's colour");
        c.equal(seen[1] >>> 24, alpha(fromLcdui)[1] & 0xFF, "the LCDUI pixel's alpha");
        // ALPHA from a mutable image takes the luminance: opaque black gives 0.
        Image mutable = Image.createImage(3, 2);
        Graphics mg = mutable.getGraphics();
        mg.setColor(0x000000);
        mg.fillRect(0, 0, 1, 2);
        Image2D a = new Image2D(Image2D.ALPHA, mutable);
        byte[] al = alpha(a);
        c.that(al[0] == 0 && (al[1] & 0xFF) > 240, "ALPHA from a mutable image is luminance ("
            + (al[1] & 0xFF) + ")");
        // Wider than tall converts column by column; taller than wide row by row: both exact.
        int[] argb = new int[4 * 2];
        for (int i = 0; i < argb.length; i++) {
            argb[i] = 0xFF000000 | (i * 32) << 16;
        }
        Image2D wide = new Image2D(Image2D.RGB, Image.createRGBImage(argb, 4, 2, false));
        Image2D tall = new Image2D(Image2D.RGB, Image.createRGBImage(argb, 2, 4, false));
        short[] cw = colour(wide);
        short[] ct = colour(tall);
        boolean same = true;
        for (int i = 0; i < argb.length; i++) {
            int expect = ((i * 32) >> 3) << 11;
            same &= (cw[i] & 0xFFFF) == expect && (ct[i] & 0xFFFF) == expect;
        }
        c.that(same, "4x2 and 2x4 images convert every pixel in place");
        c.equal("java.lang.NullPointerException", thrown(new Runnable() {
            public void run() { new Image2D(Image2D.RGB, (Object) null); } }), "Image2D(format, null)");
        c.equal("java.lang.IllegalArgumentException", thrown(new Runnable() {
            public void run() { new Image2D(Image2D.RGB, "x"); } }), "Image2D(format, String)");
        // The pixel native refuses a region outside the image or an array too short for it.
        final Image2D four = new Image2D(Image2D.RGB, 4, 4);
        final int[] red = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
        Object[][] regions = {
            {"a region past the right edge", new int[] {3, 0, 2, 2}},
            {"a region past the bottom", new int[] {0, 3, 2, 2}},
            {"a negative x", new int[] {-1, 0, 2, 2}},
            {"a negative width", new int[] {0, 0, -2, 2}},
            {"x + width overflowing", new int[] {0x7FFFFFFF, 0, 2, 1}},
            {"more pixels than the array holds", new int[] {0, 0, 3, 2}},
        };
        for (int i = 0; i < regions.length; i++) {
            final int[] r = (int[]) regions[i][1];
            c.equal("java.lang.IllegalArgumentException", thrown(new Runnable() {
                public void run() { M3GProbe.setPixels(four, red, r[0], r[1], r[2], r[3], false); } }),
                (String) regions[i][0]);
        }
        M3GProbe.setPixels(four, red, 2, 2, 2, 2, false);
        short[] fp = colour(four);
        c.that((fp[2 * 4 + 2] & 0xFFFF) == 0xF800 && (fp[3 * 4 + 3] & 0xFFFF) == 0xF800
            && (fp[1 * 4 + 1] & 0xFFFF) != 0xF800, "a region inside the image is written there");
        Image2D m = new Image2D(Image2D.RGB, 2, 2);
        c.that(m.isMutable() && (colour(m)[3] & 0xFFFF) == 0xFFFF, "a mutable image starts white");
    }

    // ---- PNG files made here ----

    private static final int[] CRC_TABLE = new int[256];

    static {
        for (int n = 0; n < 256; n++) {
            int v = n;
            for (int k = 0; k < 8; k++) {
                v = (v & 1) != 0 ? 0xEDB88320 ^ (v >>> 1) : v >>> 1;
            }
            CRC_TABLE[n] = v;
        }
    }

    private static void u32(ByteArrayOutputStream o, int v) {
        o.write(v >>> 24);
        o.write(v >>> 16);
        o.write(v >>> 8);
        o.write(v);
    }

    private static void chunk(ByteArrayOutputStream o, String type, byte[] data) {
        u32(o, data.length);
        byte[] all = new byte[4 + data.length];
        for (int i = 0; i < 4; i++) {
            all[i] = (byte) type.charAt(i);
        }
        System.arraycopy(data, 0, all, 4, data.length);
        int crc = -1;
        for (int i = 0; i < all.length; i++) {
            crc = CRC_TABLE[(crc ^ all[i]) & 0xFF] ^ (crc >>> 8);
        }
        o.write(all, 0, all.length);
        u32(o, ~crc);
    }

    /** A zlib stream of one stored block. */
    private static byte[] zlibStored(byte[] raw) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        o.write(0x78);
        o.write(0x01);
        o.write(1);
        o.write(raw.length);
        o.write(raw.length >> 8);
        o.write(~raw.length);
        o.write(~raw.length >> 8);
        o.write(raw, 0, raw.length);
        int a = 1, b = 0;
        for (int i = 0; i < raw.length; i++) {
            a = (a + (raw[i] & 0xFF)) % 65521;
            b = (b + a) % 65521;
        }
        u32(o, (b << 16) | a);
        return o.toByteArray();
    }

    /** A PNG of the given header fields, filtered scanlines (filter bytes included), extra
     *  chunks (type, data pairs) before the image data. */
    static byte[] png(int w, int h, int depth, int type, int interlace, byte[] scanlines, Object[] extra) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        byte[] sig = {(byte) 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        o.write(sig, 0, 8);
        ByteArrayOutputStream ihdr = new ByteArrayOutputStream();
        u32(ihdr, w);
        u32(ihdr, h);
        ihdr.write(depth);
        ihdr.write(type);
        ihdr.write(0);
        ihdr.write(0);
        ihdr.write(interlace);
        chunk(o, "IHDR", ihdr.toByteArray());
        for (int i = 0; i < extra.length; i += 2) {
            chunk(o, (String) extra[i], (byte[]) extra[i + 1]);
        }
        chunk(o, "IDAT", zlibStored(scanlines));
        chunk(o, "IEND", new byte[0]);
        return o.toByteArray();
    }

    private static byte[] b(int[] v) {
        byte[] out = new byte[v.length];
        for (int i = 0; i < v.length; i++) {
            out[i] = (byte) v[i];
        }
        return out;
    }

    private static int grey(int l) {
        return ((l >> 3) << 11) | ((l >> 2) << 5) | (l >> 3);
    }

    private static Image2D loadImage(byte[] data) throws IOException {
        Object3D[] roots = Loader.load(data, 0);
        return (Image2D) roots[0];
    }

    private void png(Check c) throws IOException {
        Object[] none = {};
        // {name, png, format, expected colours (null: skip), expected alphas (null: skip)}
        Object[][] cases = {
            {"1-bit grey", png(4, 1, 1, 0, 0, b(new int[] {0, 0x50}), none),
                new Integer(Image2D.LUMINANCE), new int[] {0, grey(255), 0, grey(255)}, null},
            {"2-bit grey", png(4, 1, 2, 0, 0, b(new int[] {0, 0x1B}), none),
                new Integer(Image2D.LUMINANCE), new int[] {0, grey(85), grey(170), grey(255)}, null},
            {"8-bit grey, tRNS 0", png(3, 1, 8, 0, 0, b(new int[] {0, 0, 7, 0}),
                new Object[] {"tRNS", b(new int[] {0, 0})}),
                new Integer(Image2D.LUMINANCE_ALPHA), new int[] {0, grey(7), 0}, new int[] {0, 255, 0}},
            {"16-bit grey with tRNS stays LUMINANCE", png(1, 1, 16, 0, 0, b(new int[] {0, 0x80, 0}),
                new Object[] {"tRNS", b(new int[] {0, 0})}),
                new Integer(Image2D.LUMINANCE), new int[] {grey(0x80)}, null},
            {"RGB", png(1, 1, 8, 2, 0, b(new int[] {0, 255, 0, 0}), none),
                new Integer(Image2D.RGB), new int[] {0xF800}, null},
            {"RGB with tRNS", png(2, 1, 8, 2, 0, b(new int[] {0, 1, 2, 3, 255, 255, 255}),
                new Object[] {"tRNS", b(new int[] {0, 1, 0, 2, 0, 3})}),
                new Integer(Image2D.RGBA), null, new int[] {0, 255}},
            {"grey with alpha", png(1, 1, 8, 4, 0, b(new int[] {0, 255, 0x33}), none),
                new Integer(Image2D.LUMINANCE_ALPHA), new int[] {0xFFFF}, new int[] {0x33}},
            {"RGBA", png(1, 1, 8, 6, 0, b(new int[] {0, 0, 0, 255, 0x44}), none),
                new Integer(Image2D.RGBA), new int[] {0x001F}, new int[] {0x44}},
            {"palette with 2 of 4 tRNS entries", png(4, 1, 8, 3, 0, b(new int[] {0, 0, 1, 2, 3}),
                new Object[] {"PLTE", b(new int[] {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}),
                              "tRNS", b(new int[] {0x10, 0x20})}),
                new Integer(Image2D.RGBA), null, null},
            {"interlaced 2x2 grey", png(2, 2, 8, 0, 1, b(new int[] {0, 10, 0, 20, 0, 30, 40}), none),
                new Integer(Image2D.LUMINANCE), new int[] {grey(10), grey(20), grey(30), grey(40)}, null},
        };
        for (int i = 0; i < cases.length; i++) {
            String name = (String) cases[i][0];
            Image2D img = null;
            try {
                img = loadImage((byte[]) cases[i][1]);
            } catch (Exception e) {
                c.that(false, name + ": " + e);
                continue;
            }
            c.equal(((Integer) cases[i][2]).intValue(), img.getFormat(), name + ": format");
            int[] cols = (int[]) cases[i][3];
            int[] alps = (int[]) cases[i][4];
            short[] cp = colour(img);
            byte[] ap = alpha(img);
            for (int k = 0; cols != null && k < cols.length; k++) {
                c.equal(cols[k], cp[k] & 0xFFFF, name + ": colour " + k);
            }
            for (int k = 0; alps != null && k < alps.length; k++) {
                c.equal(alps[k], ap[k] & 0xFF, name + ": alpha " + k);
            }
        }
        byte[] past = png(2, 1, 8, 3, 0, b(new int[] {0, 0, 5}),
            new Object[] {"PLTE", b(new int[] {1, 2, 3, 4, 5, 6})});
        c.equal("java.io.IOException", loadFails(past), "an index past the palette");
        byte[] good = png(4, 1, 8, 0, 0, b(new int[] {0, 1, 2, 3, 4}), none);
        byte[] cut = new byte[good.length - 20];
        System.arraycopy(good, 0, cut, 0, cut.length);
        c.equal("java.io.IOException", loadFails(cut), "PNG data cut short");
        byte[] huge = png(100000, 100000, 8, 0, 0, b(new int[] {0, 1}), none);
        String hugeFails = loadFails(huge);
        c.that("java.io.IOException".equals(hugeFails) || "java.lang.OutOfMemoryError".equals(hugeFails),
            "a 100000 x 100000 header is refused (" + hugeFails + ")");
        // A PNG at offset 100 of a larger array decodes from those bytes alone.
        byte[] padded = new byte[100 + good.length];
        System.arraycopy(good, 0, padded, 100, good.length);
        Object3D[] r = Loader.load(padded, 100);
        c.that(r.length == 1 && ((Image2D) r[0]).getWidth() == 4, "a PNG at offset 100");
    }

    /** The exception class that loading the bytes throws (null for none). */
    static String loadFails(byte[] data) {
        try {
            Loader.load(data, 0);
            return null;
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }
}
