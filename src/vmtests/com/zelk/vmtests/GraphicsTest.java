/*
 * Graphics, Image and Font over their natives: drawing into mutable images read back with
 * getRGB, the natives' argument checks as a table, the Java side's clip, colour, image and
 * font rules, and a PNG decoded from bytes, from a stream and as a class resource. The PNG
 * was written by a separate script (Python's zlib and struct) with the pixels named below.
 */
package com.zelk.vmtests;

import com.zelk.system.ClassSource;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;

public final class GraphicsTest implements VmTest {
    /** 3 by 2 RGBA: F80000, 00FC00, 0000F8 / 808080, a transparent pixel, 000000. */
    static final byte[] PNG = {
        -119, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0,
        0, -99, 116, 102, 26, 0, 0, 0, 30, 73, 68, 65, 84, 120, -100, 99, -8, -63, -64, -16, -97, -31, 15,
        16, 51, -4, -8, -49, -48, -48, -48, -16, 31, 8, 24, -128, -32, 63, 0, -97, -75, 12, 101, -14, 116,
        44, -42, 0, 0, 0, 0, 73, 69, 78, 68, -82, 66, 96, -126};
    static final int[] PNG_PIXELS = {
        0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFF808080, 0x00000000, 0xFF000000};

    /** Serves the PNG under one resource name. */
    static final class PngSource extends ClassSource {
        protected InputStream openEntry(String name) {
            return name.equals("pics/t.png") ? new ByteArrayInputStream(PNG) : null;
        }
    }

    public void run(Check c) throws Throwable {
        drawing(c);
        argumentChecks(c);
        clipAndColour(c);
        images(c);
        fonts(c);
        decoding(c);
    }

    /** White as the RGB565 display shows it: each component's low bits are 0. */
    static final int WHITE = 0xFFF8FCF8;

    /** The pixels of an image as ARGB ints. */
    static int[] pixels(Image img) {
        int w = img.getWidth();
        int h = img.getHeight();
        int[] p = new int[w * h];
        img.getRGB(p, 0, w, 0, 0, w, h);
        return p;
    }

    /** The pixel at (x, y). */
    static int at(Image img, int x, int y) {
        int[] p = new int[1];
        img.getRGB(p, 0, 1, x, y, 1, 1);
        return p[0];
    }

    /** Rows of '#' (colour) and '.' (white) for a small image, for readable failures. */
    static String picture(Image img, int colour) {
        StringBuffer b = new StringBuffer();
        int[] p = pixels(img);
        for (int i = 0; i < p.length; i++) {
            if (i > 0 && i % img.getWidth() == 0) {
                b.append('/');
            }
            b.append(p[i] == colour ? '#' : p[i] == WHITE ? '.' : '?');
        }
        return b.toString();
    }

    private void drawing(Check c) {
        Image img = Image.createImage(5, 4);
        c.that(img.isMutable(), "createImage(w, h) is mutable");
        c.equal("...../...../...../.....", picture(img, 0xFF000000), "a new mutable image is white");
        Graphics g = img.getGraphics();
        g.setColor(0xF80000);
        g.fillRect(1, 1, 3, 2);
        c.equal("...../.###./.###./.....", picture(img, 0xFFF80000), "fillRect");
        g.setColor(0);
        g.fillRect(0, 0, 5, 4);
        g.setColor(0xFFFFFF);
        g.drawLine(0, 0, 4, 3);
        c.equal(WHITE, at(img, 0, 0), "drawLine's first end");
        c.equal(WHITE, at(img, 4, 3), "drawLine's last end");
        c.equal(0xFF000000, at(img, 4, 0), "drawLine leaves the far corner");

        String[][] cases = {
            // name, expected picture of a 5x4 image after the drawing on white in black
            {"drawRect", "#####/#...#/#####/....."},
            {"drawRoundRect width 1", "##.../##.../##.../....."},
            {"fillRoundRect height 2", "#####/#####/...../....."},
            {"translate and clip", "...../...../..##./....."},
            {"fillTriangle", "#..../##.../###../....."},
            {"copyArea", "##.../##.../...##/...##"},
        };
        for (int i = 0; i < cases.length; i++) {
            Image t = Image.createImage(5, 4);
            Graphics h = t.getGraphics();
            h.setColor(0);
            switch (i) {
                case 0: h.drawRect(0, 0, 4, 2); break;
                case 1: h.drawRoundRect(0, 0, 1, 2, 4, 4); break;
                case 2: h.fillRoundRect(0, 0, 5, 2, 4, 4); break;
                case 3: h.translate(1, 1); h.clipRect(1, 1, 2, 1); h.fillRect(-1, -1, 10, 10); break;
                case 4: h.fillTriangle(0, 0, 0, 2, 2, 2); break;
                default: h.fillRect(0, 0, 2, 2); h.copyArea(0, 0, 2, 2, 3, 2, Graphics.TOP | Graphics.LEFT); break;
            }
            c.equal(cases[i][1], picture(t, 0xFF000000), cases[i][0]);
        }

        // An arc of start 30 and extent -60 covers 330 through 30 degrees: the right side only.
        Image arc = Image.createImage(21, 21);
        Graphics a = arc.getGraphics();
        a.setColor(0);
        a.fillArc(0, 0, 21, 21, 30, -60);
        c.equal(0xFF000000, at(arc, 18, 10), "fillArc 30,-60 covers 0 degrees");
        c.equal(WHITE, at(arc, 2, 10), "fillArc 30,-60 leaves 180 degrees");
        c.equal(WHITE, at(arc, 10, 2), "fillArc 30,-60 leaves 90 degrees");

        // drawRGB with alpha blends; getRGB reads a mutable image as opaque.
        Image rgb = Image.createImage(2, 1);
        Graphics r = rgb.getGraphics();
        r.drawRGB(new int[] {0xFF0000F8, 0x00000000}, 0, 2, 0, 0, 2, 1, true);
        c.equal(0xFF0000F8, at(rgb, 0, 0), "drawRGB opaque pixel");
        c.equal(WHITE, at(rgb, 1, 0), "drawRGB transparent pixel leaves white");

        // Text draws ink inside its box and measures with the font.
        Image txt = Image.createImage(40, 20);
        Graphics t = txt.getGraphics();
        t.drawString("Hi", 0, 0, Graphics.TOP | Graphics.LEFT);
        int ink = 0;
        int[] p = pixels(txt);
        for (int i = 0; i < p.length; i++) {
            if (p[i] != WHITE) {
                ink++;
            }
        }
        c.that(ink > 4, "drawString leaves ink (" + ink + " pixels)");
    }

    /** Runs one drawing call; returns the exception's class name or "none". */
    private static String outcome(int which, Graphics g, Image img, Font f) {
        try {
            switch (which) {
                case 0: g.drawString("x", 0, 0, 0); break;
                case 1: g.drawString("x", 0, 0, Graphics.LEFT | Graphics.TOP | Graphics.BOTTOM); break;
                case 2: g.drawString("x", 0, 0, Graphics.HCENTER | Graphics.BASELINE); break;
                case 3: g.drawImage(img, 0, 0, Graphics.HCENTER | Graphics.BASELINE); break;
                case 4: g.drawImage(img, 0, 0, 0); break;
                case 5: g.drawString(null, 0, 0, 0); break;
                case 6: g.drawSubstring("abcd", 2, 3, 0, 0, 0); break;
                case 7: g.drawChars(null, 0, 1, 0, 0, 0); break;
                case 8: g.drawChars(new char[2], 1, 2, 0, 0, 0); break;
                case 9: g.drawImage(null, 0, 0, 0); break;
                case 10: g.drawRegion(img, 0, 0, 1, 1, 0, 0, 0, 0); break;
                case 11: g.drawRegion(img, 0, 0, 1, 1, 8, 0, 0, 0); break;
                case 12: g.drawRegion(img, 1, 1, 3, 3, 0, 0, 0, 0); break;
                case 13: g.drawRGB(null, 0, 1, 0, 0, 1, 1, false); break;
                case 14: g.drawRGB(new int[1], 0, 1, 0, 0, 2, 1, false); break;
                case 15: f.substringWidth("abcd", 2, 3); break;
                case 16: f.charsWidth(null, 0, 1); break;
                case 17: f.charsWidth(new char[2], 1, 2); break;
                case 18: f.stringWidth(null); break;
                case 19: img.getRGB(null, 0, 1, 0, 0, 1, 1); break;
                case 20: img.getRGB(new int[1], 0, 1, 0, 0, 0, 0); break;
                case 21: img.getRGB(new int[4], 0, 2, 1, 1, 2, 2); break;
                case 22: g.drawChar('x', 0, 0, Graphics.VCENTER | Graphics.LEFT); break;
                default: g.drawRGB(new int[1], 0, 1, 0, 0, 0, 5, false); break;
            }
            return "none";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }

    private void argumentChecks(Check c) {
        Image img = Image.createImage(2, 2);
        Graphics own = img.getGraphics();
        Graphics g = Image.createImage(4, 4).getGraphics();
        Font f = Font.getDefaultFont();
        String[] expected = {
            "none",                               // 0 anchor 0
            "IllegalArgumentException",           // 1 two vertical bits
            "none",                               // 2 HCENTER | BASELINE for text
            "IllegalArgumentException",           // 3 BASELINE for an image
            "none",                               // 4 image anchor 0
            "NullPointerException",               // 5 null String
            "StringIndexOutOfBoundsException",    // 6 substring past the end
            "NullPointerException",               // 7 null char[]
            "ArrayIndexOutOfBoundsException",     // 8 chars past the end
            "NullPointerException",               // 9 null image
            "IllegalArgumentException",           // 10 region of the Graphics' own image
            "IllegalArgumentException",           // 11 transform 8
            "IllegalArgumentException",           // 12 region past the source
            "NullPointerException",               // 13 null ARGB array
            "ArrayIndexOutOfBoundsException",     // 14 ARGB array too short
            "StringIndexOutOfBoundsException",    // 15 substringWidth past the end
            "NullPointerException",               // 16 charsWidth null
            "ArrayIndexOutOfBoundsException",     // 17 charsWidth past the end
            "NullPointerException",               // 18 stringWidth null
            "NullPointerException",               // 19 getRGB null
            "none",                               // 20 getRGB of nothing
            "IllegalArgumentException",           // 21 getRGB past the image
            "IllegalArgumentException",           // 22 VCENTER for text
            "none",                               // 23 drawRGB width 0
        };
        for (int i = 0; i < expected.length; i++) {
            Graphics target = i == 10 ? own : g;
            c.equal(expected[i], outcome(i, target, img, f), "check " + i);
        }
    }

    private void clipAndColour(Check c) {
        Graphics g = Image.createImage(10, 10).getGraphics();
        c.equal(10, g.getClipWidth(), "a new Graphics clips to the image");
        g.clipRect(2, 2, 0, 5);
        c.equal(0, g.getClipWidth(), "clipRect with width 0 empties the clip");
        g.setClip(-5, -5, 100, 100);
        c.equal(0, g.getClipX(), "setClip is cut to the surface (x)");
        c.equal(10, g.getClipWidth(), "setClip is cut to the surface (width)");
        g.translate(3, 4);
        c.equal(-3, g.getClipX(), "getClipX is translated");
        c.equal(4, g.getTranslateY(), "translation adds up");
        String[][] colours = {
            // call, getColor, red, green, blue, gray
            {"setColor(0x12345678)", "345678", "52", "86", "120", "79"},
            {"setGrayScale(128)", "808080", "128", "128", "128", "128"},
            {"setColor(1, 2, 3)", "10203", "1", "2", "3", "1"},
        };
        for (int i = 0; i < colours.length; i++) {
            if (i == 0) {
                g.setColor(0x12345678);
            } else if (i == 1) {
                g.setGrayScale(128);
            } else {
                g.setColor(1, 2, 3);
            }
            String got = Integer.toHexString(g.getColor()) + " " + g.getRedComponent() + " "
                + g.getGreenComponent() + " " + g.getBlueComponent() + " " + g.getGrayScale();
            String want = colours[i][1] + " " + colours[i][2] + " " + colours[i][3] + " " + colours[i][4] + " "
                + colours[i][5];
            c.equal(want, got, colours[i][0]);
        }
        String[] bad = {"setColor(0, 0, 256)", "setGrayScale(-1)", "setStrokeStyle(2)"};
        for (int i = 0; i < bad.length; i++) {
            try {
                if (i == 0) {
                    g.setColor(0, 0, 256);
                } else if (i == 1) {
                    g.setGrayScale(-1);
                } else {
                    g.setStrokeStyle(2);
                }
                c.that(false, bad[i] + " throws");
            } catch (IllegalArgumentException e) {
                c.that(true, bad[i] + " throws");
            }
        }
        g.setFont(null);
        c.that(g.getFont() == Font.getDefaultFont(), "setFont(null) gives the default font");

        // The hard clip bounds setClip; saved states come back cut to it.
        Graphics h = Image.createImage(10, 10).getGraphics();
        h.setClip(2, 2, 4, 4);
        LcduiAccess.setGraphicsHardClip(h, 2, 2, 4, 4);
        h.setClip(0, 0, 10, 10);
        c.equal("2 2 4 4", h.getClipX() + " " + h.getClipY() + " " + h.getClipWidth() + " " + h.getClipHeight(),
            "setClip cannot widen past the hard clip");
        LcduiAccess.clearGraphicsHardClip(h);
        h.setClip(0, 0, 10, 10);
        c.equal(10, h.getClipWidth(), "clearing the hard clip allows the whole surface");
        LcduiAccess.pushGraphicsContext(h);
        h.setColor(0x00FF00);
        h.translate(1, 1);
        LcduiAccess.setGraphicsHardClip(h, 0, 0, 0, 0);
        h.clipRect(0, 0, 3, 3);
        LcduiAccess.setGraphicsHardClip(h, 1, 1, 3, 3);
        LcduiAccess.popGraphicsContext(h);
        c.equal("0 0 0 1 1 3 3", h.getColor() + " " + h.getTranslateX() + " " + h.getTranslateY() + " "
            + h.getClipX() + " " + h.getClipY() + " " + h.getClipWidth() + " " + h.getClipHeight(),
            "pop restores colour and translation, the clip cut to the hard clip");
        try {
            LcduiAccess.popGraphicsContext(h);
            c.that(false, "a pop without a push throws");
        } catch (NullPointerException e) {
            c.that(true, "a pop without a push throws");
        }
        LcduiAccess.setScreenGraphicsBehavior(h, true);
        try {
            h.copyArea(0, 0, 1, 1, 2, 2, 0);
            c.that(false, "copyArea on the screen's Graphics throws IllegalStateException");
        } catch (IllegalStateException e) {
            c.that(true, "copyArea on the screen's Graphics throws IllegalStateException");
        }
        c.equal(0x808080, g.getDisplayColor(0x808080), "getDisplayColor keeps a colour the display shows");
        c.equal(0xF80000, g.getDisplayColor(0xFF0000) & 0xF80000, "getDisplayColor keeps red's top bits");
    }

    private void images(Check c) throws IOException {
        Image m = Image.createImage(2, 1);
        Graphics g = m.getGraphics();
        g.setColor(0x0000F8);
        g.fillRect(0, 0, 1, 1);
        Image copy = Image.createImage(m);
        c.that(copy != m && !copy.isMutable(), "createImage(mutable) is a new immutable image");
        c.equal(0xFF0000F8, at(copy, 0, 0), "the copy has the pixels");
        c.that(Image.createImage(copy) == copy, "createImage(immutable) is the image itself");
        Image turned = Image.createImage(m, 0, 0, 2, 1, 5);
        c.equal(1, turned.getWidth(), "a rotated region swaps width");
        c.equal(2, turned.getHeight(), "a rotated region swaps height");
        c.equal(0xFF0000F8, at(turned, 0, 0), "ROT90 puts the left pixel on top");
        Image mirrored = Image.createImage(m, 0, 0, 2, 1, 2);
        c.equal(0xFF0000F8, at(mirrored, 1, 0), "MIRROR moves the left pixel right");
        c.that(Image.createImage(copy, 0, 0, 2, 1, 0) == copy, "the whole immutable image untransformed is itself");
        Image icon = Image.createImage("icon:phone");
        c.equal(0, icon.getWidth(), "an icon name gives an image without pixels");
        Image alpha = Image.createRGBImage(new int[] {0x80FF0000, 0x00000000, 0xFF00FC00}, 3, 1, true);
        int[] a = pixels(alpha);
        c.equal(0x80, a[0] >>> 24, "a partial alpha is kept");
        c.equal(0, a[1] >>> 24, "a transparent pixel reads alpha 0");
        c.equal(0xFF00FC00, a[2], "an opaque pixel");
        Image opaque = Image.createRGBImage(new int[] {0x12F80000}, 1, 1, false);
        c.equal(0xFFF80000, at(opaque, 0, 0), "without processAlpha every pixel is opaque");
        String[] bad = {"createImage(0, 1)", "createRGBImage short", "createImage region", "createImage transform"};
        String[] want = {"IllegalArgumentException", "ArrayIndexOutOfBoundsException", "IllegalArgumentException",
            "IllegalArgumentException"};
        for (int i = 0; i < bad.length; i++) {
            String got = "none";
            try {
                switch (i) {
                    case 0: Image.createImage(0, 1); break;
                    case 1: Image.createRGBImage(new int[3], 2, 2, false); break;
                    case 2: Image.createImage(m, 1, 0, 2, 1, 0); break;
                    default: Image.createImage(m, 0, 0, 1, 1, 8); break;
                }
            } catch (Throwable t) {
                got = t.getClass().getName().substring(t.getClass().getName().lastIndexOf('.') + 1);
            }
            c.equal(want[i], got, bad[i]);
        }
        // Drawing an image with a mask blends it over the target.
        Image dst = Image.createImage(3, 1);
        dst.getGraphics().drawImage(alpha, 0, 0, Graphics.TOP | Graphics.LEFT);
        c.equal(WHITE, at(dst, 1, 0), "a transparent pixel leaves the target");
        c.equal(0xFF00FC00, at(dst, 2, 0), "an opaque pixel replaces it");
        int half = at(dst, 0, 0);
        c.that((half & 0xFF) > 0x40 && (half & 0xFF) < 0xFF, "a half-transparent red over white is pink: "
            + Integer.toHexString(half));
    }

    private void fonts(Check c) {
        Font f = Font.getDefaultFont();
        c.that(f.getHeight() > 0 && f.getBaselinePosition() > 0 && f.getBaselinePosition() <= f.getHeight(),
            "the default font has metrics (" + f.getBaselinePosition() + "/" + f.getHeight() + ")");
        c.that(Font.getFont(0, 0, 8) == Font.getFont(0, 0, 8), "a font triple is cached");
        c.equal(8, Font.getFont(0, 0, 8).getSize(), "the small system font");
        c.that(Font.getFont(Font.FONT_INPUT_TEXT) == f, "FONT_INPUT_TEXT is the default font");
        c.that(Font.getFont(64, 0, 16).getHeight() > Font.getFont(64, 0, 8).getHeight(), "large is taller than small");
        c.equal(0, f.stringWidth(""), "the empty String is 0 wide");
        c.equal(f.charWidth('a') + f.charWidth('b'), f.stringWidth("ab"), "advances add up");
        c.equal(f.stringWidth("bc"), f.substringWidth("abcd", 1, 2), "substringWidth");
        c.equal(f.stringWidth("bc"), f.charsWidth(new char[] {'a', 'b', 'c'}, 1, 2), "charsWidth");
        c.that(f.stringWidth("WWW") > f.stringWidth("iii"), "a proportional face");
        int[][] badFonts = {{1, 0, 0}, {0, 8, 0}, {0, 0, 4}};
        for (int i = 0; i < badFonts.length; i++) {
            try {
                Font.getFont(badFonts[i][0], badFonts[i][1], badFonts[i][2]);
                c.that(false, "getFont " + i + " throws");
            } catch (IllegalArgumentException e) {
                c.that(true, "getFont " + i + " throws");
            }
        }
        c.that(f.isPlain() && !f.isBold() && Font.getFont(0, 3, 0).isItalic(), "style bits");
    }

    private void decoding(Check c) throws IOException {
        Image fromBytes = Image.createImage(PNG, 0, PNG.length);
        c.equal(3, fromBytes.getWidth(), "PNG width");
        c.equal(2, fromBytes.getHeight(), "PNG height");
        int[] p = pixels(fromBytes);
        for (int i = 0; i < p.length; i++) {
            int want = PNG_PIXELS[i];
            int got = want == 0 ? p[i] & 0xFF000000 : p[i];
            c.equal(want, got, "PNG pixel " + i);
        }
        Image fromStream = Image.createImage(new ByteArrayInputStream(PNG));
        c.equal(p[3], at(fromStream, 0, 1), "PNG from a stream");
        ClassSource before = ClassSource.current();
        ClassSource.install(new PngSource());
        try {
            Image res = Image.createImage("/pics/t.png");
            c.equal(p[2], at(res, 2, 0), "PNG as a resource");
            try {
                Image.createImage("/pics/none.png");
                c.that(false, "a missing resource throws IOException");
            } catch (IOException e) {
                c.that(true, "a missing resource throws IOException");
            }
        } finally {
            ClassSource.install(before);
        }
        byte[] signature = new byte[8];
        System.arraycopy(PNG, 0, signature, 0, 8);
        byte[] gif = {'G', 'I', 'F', '8'};
        byte[][] bad = {signature, gif, {1, 2, 3, 4, 5}};
        for (int i = 0; i < bad.length; i++) {
            try {
                Image.createImage(bad[i], 0, bad[i].length);
                c.that(false, "undecodable data " + i + " throws");
            } catch (IllegalArgumentException e) {
                c.that(true, "undecodable data " + i + " throws");
            }
        }
        try {
            Image.createImage(new ByteArrayInputStream(gif));
            c.that(false, "undecodable stream throws IOException");
        } catch (IOException e) {
            c.that(true, "undecodable stream throws IOException");
        }
        try {
            Image.createImage(PNG, 80, 10);
            c.that(false, "a range past the data throws");
        } catch (ArrayIndexOutOfBoundsException e) {
            c.that(true, "a range past the data throws");
        }
        // A truncated PNG fails cleanly, every length of it.
        int failures = 0;
        for (int n = 9; n < PNG.length - 12; n += 7) {
            try {
                Image.createImage(PNG, 0, n);
            } catch (IllegalArgumentException e) {
                failures++;
            }
        }
        c.that(failures > 0, "truncated PNGs are refused");
    }
}
