/*
 * Sprite: frames cut row by row, sequences, the eight transforms drawn and compared with a
 * naive rotate-and-mirror of the frame (built here from quarter turns and a mirror, not from
 * the Sprite's tables) with the reference pixel kept in place, the transformed collision
 * rectangle probed point by point, and collisions by rectangle and by pixel against sprites,
 * a TiledLayer and images, all checked against the same naive pictures.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

public final class SpriteTest implements VmTest {
    /** Frame colours in the order of the frames. */
    static final String FRAME_KEYS = "RGBKYMC.";
    /** A 3x2 frame of six distinct colours. */
    static final String SIX = "RGB/KYM";
    /** An asymmetric 4x3 shape with transparent pixels. */
    static final String SHAPE = "RR  /R   /   R";

    public void run(Check c) throws Throwable {
        frames(c);
        sequences(c);
        transforms(c);
        collisionRectangle(c);
        touching(c);
        pixelCollisions(c);
        tiledCollisions(c);
        alphaAndVisibility(c);
        copiesAndImages(c);
    }

    /** Quarter turns clockwise and mirror-first flag of each transform, as MIDP names them. */
    static final int[] TURNS = {0, 2, 0, 2, 3, 1, 3, 1};
    static final boolean[] MIRROR = {false, true, true, false, true, false, false, true};

    /** The rows of a map after transform t, built by mirroring and turning the grid. */
    static String[] naive(String map, int t) {
        String[] g = Pix.rows(map);
        if (MIRROR[t]) {
            for (int y = 0; y < g.length; y++) {
                g[y] = new StringBuffer(g[y]).reverse().toString();
            }
        }
        for (int k = 0; k < TURNS[t]; k++) {
            int h = g.length;
            int w = g[0].length();
            String[] r = new String[w];
            for (int y = 0; y < w; y++) {
                StringBuffer b = new StringBuffer();
                for (int x = 0; x < h; x++) {
                    b.append(g[h - 1 - x].charAt(y));
                }
                r[y] = b.toString();
            }
            g = r;
        }
        return g;
    }

    /** A picture of w by h white pixels with grid placed at (x, y), transparent cells left white. */
    static String place(int w, int h, String[] grid, int x, int y) {
        StringBuffer b = new StringBuffer();
        for (int py = 0; py < h; py++) {
            if (py > 0) {
                b.append('/');
            }
            for (int px = 0; px < w; px++) {
                char k = cell(grid, px - x, py - y);
                b.append(k == ' ' ? '.' : k);
            }
        }
        return b.toString();
    }

    /** The grid's character at (x, y), ' ' outside it. */
    static char cell(String[] grid, int x, int y) {
        if (y < 0 || y >= grid.length || x < 0 || x >= grid[0].length()) {
            return ' ';
        }
        return grid[y].charAt(x);
    }

    private void frames(Check c) {
        Image img = Image.createImage(64, 32);
        Graphics g = img.getGraphics();
        for (int f = 0; f < 8; f++) {
            g.setColor(Pix.colour(FRAME_KEYS.charAt(f)) & 0xFFFFFF);
            g.fillRect((f % 4) * 16, (f / 4) * 16, 16, 16);
        }
        Sprite s = new Sprite(img, 16, 16);
        c.equal(8, s.getRawFrameCount(), "a 64x32 image of 16x16 frames has 8 frames");
        c.equal(8, s.getFrameSequenceLength(), "the default sequence has every frame");
        StringBuffer seen = new StringBuffer();
        for (int f = 0; f < 8; f++) {
            s.setFrame(f);
            Image out = Pix.blank(16, 16);
            s.paint(out.getGraphics());
            seen.append(Pix.key(pixel(out, 8, 8)));
        }
        c.equal(FRAME_KEYS, seen.toString(), "frames are cut row by row (frame 4 starts at (0, 16))");
        c.equal(16, s.getWidth(), "the layer is one frame wide");
    }

    static int pixel(Image img, int x, int y) {
        int[] p = new int[1];
        img.getRGB(p, 0, 1, x, y, 1, 1);
        return p[0];
    }

    private void sequences(Check c) {
        Sprite s = new Sprite(Pix.image("RGBK", false), 1, 1);
        s.setFrameSequence(new int[] {3, 1, 2});
        c.equal(3, s.getFrameSequenceLength(), "a custom sequence");
        c.equal("K", shown(s), "the sequence's first entry is shown");
        s.nextFrame();
        s.nextFrame();
        s.nextFrame();
        c.equal(0, s.getFrame(), "nextFrame at the last entry goes to 0");
        s.prevFrame();
        c.equal(2, s.getFrame(), "prevFrame at 0 goes to the last entry");
        c.equal("B", shown(s), "entry 2 shows frame 2");
        String[] expected = {"IllegalArgumentException", "ArrayIndexOutOfBoundsException",
            "ArrayIndexOutOfBoundsException", "IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "IllegalArgumentException", "IllegalArgumentException", "IllegalArgumentException",
            "NullPointerException", "IllegalArgumentException"};
        for (int i = 0; i < expected.length; i++) {
            String got;
            try {
                switch (i) {
                    case 0: s.setFrameSequence(new int[0]); break;
                    case 1: s.setFrameSequence(new int[] {0, 4}); break;
                    case 2: s.setFrameSequence(new int[] {-1}); break;
                    case 3: s.setFrame(3); break;
                    case 4: s.setFrame(-1); break;
                    case 5: s.setTransform(8); break;
                    case 6: new Sprite(Pix.image("RGBK", false), 0, 1); break;
                    case 7: new Sprite(Pix.image("RGBK", false), 3, 1); break;
                    case 8: new Sprite(null, 1, 1); break;
                    default: s.defineCollisionRectangle(0, 0, -1, 1); break;
                }
                got = "none";
            } catch (Throwable e) {
                got = e.getClass().getName().substring(e.getClass().getName().lastIndexOf('.') + 1);
            }
            c.equal(expected[i], got, "Sprite case " + i);
        }
        c.equal(3, s.getFrameSequenceLength(), "refused sequences leave the sequence");
        c.equal(2, s.getFrame(), "and the index");
        s.setFrameSequence(null);
        c.equal(4, s.getFrameSequenceLength(), "null restores the full sequence");
        c.equal(0, s.getFrame(), "at index 0");
    }

    /** The key of the frame a 1x1-frame sprite shows. */
    private static String shown(Sprite s) {
        Image out = Pix.blank(1, 1);
        s.setPosition(0, 0);
        s.paint(out.getGraphics());
        return Pix.picture(out);
    }

    private void transforms(Check c) {
        Image six = Pix.image(SIX, false);
        Sprite s = new Sprite(six);
        s.defineReferencePixel(2, 1);
        s.setRefPixelPosition(5, 5);
        for (int t = 0; t < 8; t++) {
            s.setTransform(t);
            c.equal(5, s.getRefPixelX(), "transform " + t + " keeps the reference pixel's x");
            c.equal(5, s.getRefPixelY(), "transform " + t + " keeps the reference pixel's y");
            String[] grid = naive(SIX, t);
            c.equal(grid[0].length(), s.getWidth(), "transform " + t + " width");
            c.equal(grid.length, s.getHeight(), "transform " + t + " height");
            Image out = Pix.blank(10, 10);
            s.paint(out.getGraphics());
            c.equal(place(10, 10, grid, s.getX(), s.getY()), Pix.picture(out), "transform " + t + " drawn");
            c.equal('M', Pix.key(pixel(out, 5, 5)), "transform " + t + " draws the reference pixel in place");
        }
        s.setTransform(Sprite.TRANS_ROT90);
        int x = s.getX();
        try {
            s.setTransform(8);
        } catch (IllegalArgumentException e) {
            x += 1000;
        }
        c.equal(s.getX() + 1000, x, "transform 8 is refused and moves nothing");
        c.equal(2, s.getWidth(), "and keeps the turned size");
        // A 16x32 frame turned by 90 degrees is 32x16.
        Sprite tall = new Sprite(Image.createImage(16, 32));
        tall.setTransform(Sprite.TRANS_ROT90);
        c.equal(32, tall.getWidth(), "ROT90 of 16x32 is 32 wide");
        c.equal(16, tall.getHeight(), "and 16 high");
    }

    /** A 1x1 opaque probe image. */
    static final Image PROBE = Pix.image("K", false);

    private void collisionRectangle(Check c) {
        Sprite s = new Sprite(Pix.image("RRRRR/RRRRR/RRRRR", false));
        s.defineCollisionRectangle(1, 0, 2, 2);
        String mask = ".##../.##../.....";
        for (int t = 0; t < 8; t++) {
            s.setTransform(t);
            s.setPosition(10, 10);
            String[] grid = naive(mask, t);
            int wrong = 0;
            for (int py = 8; py < 16; py++) {
                for (int px = 8; px < 16; px++) {
                    boolean expected = cell(grid, px - 10, py - 10) == '#';
                    if (s.collidesWith(PROBE, px, py, false) != expected) {
                        wrong++;
                    }
                }
            }
            c.equal(0, wrong, "transform " + t + ": the collision rectangle turns with the frame");
        }
        // A rectangle beyond the frame collides by rectangle there, never by pixel.
        s.setTransform(Sprite.TRANS_NONE);
        s.defineCollisionRectangle(-1, -1, 7, 5);
        s.setPosition(10, 10);
        c.that(s.collidesWith(PROBE, 9, 9, false), "the rectangle reaches beyond the frame");
        c.that(!s.collidesWith(PROBE, 9, 9, true), "the pixel test stays inside the frame");
        c.that(s.collidesWith(PROBE, 10, 10, true), "inside the frame the pixel test sees the frame");

        // A rectangle wholly outside the frame collides by rectangle only; the pixel test
        // reads nothing outside the frame.
        Sprite big = new Sprite(Pix.image("KKKKKKKK/KKKKKKKK/KKKKKKKK/KKKKKKKK/KKKKKKKK/KKKKKKKK", false));
        big.setPosition(9, 9);
        s.defineCollisionRectangle(6, 4, 2, 2);
        String[] outcomes = new String[4];
        for (int i = 0; i < outcomes.length; i++) {
            try {
                boolean hit;
                switch (i) {
                    case 0: hit = s.collidesWith(big, false); break;
                    case 1: hit = s.collidesWith(big, true); break;
                    case 2: hit = s.collidesWith(Pix.image("KKKK/KKKK", false), 15, 13, true); break;
                    default: hit = big.collidesWith(s, true); break;
                }
                outcomes[i] = hit ? "hit" : "miss";
            } catch (Throwable e) {
                outcomes[i] = e.getClass().getName();
            }
        }
        c.equal("hit", outcomes[0], "a collision rectangle outside the frame collides by rectangle");
        c.equal("miss", outcomes[1], "but not by pixel");
        c.equal("miss", outcomes[2], "not with an image either");
        c.equal("miss", outcomes[3], "nor the other way round");
    }

    private void touching(Check c) {
        Image block = Pix.image("KKKK/KKKK/KKKK/KKKK", false);
        Sprite a = new Sprite(block);
        Sprite b = new Sprite(block);
        b.setPosition(4, 0);
        c.that(!a.collidesWith(b, false), "touching rectangles do not collide");
        c.that(!a.collidesWith(b, true), "nor do touching pixels");
        b.setPosition(3, 3);
        c.that(a.collidesWith(b, false), "one shared pixel collides by rectangle");
        c.that(a.collidesWith(b, true), "and by pixel");
        c.that(!a.collidesWith(block, 0, 4, false), "an image just below does not collide");
    }

    private void pixelCollisions(Check c) {
        Image shape = Pix.image(SHAPE, false);
        Sprite a = new Sprite(shape);
        int wrong = 0;
        int hits = 0;
        for (int t = 0; t < 8; t++) {
            a.setTransform(t);
            a.setPosition(0, 0);
            String[] grid = naive(SHAPE, t);
            for (int py = -1; py < 5; py++) {
                for (int px = -1; px < 5; px++) {
                    boolean expected = cell(grid, px, py) != ' ';
                    boolean rect = px >= 0 && py >= 0 && px < grid[0].length() && py < grid.length;
                    if (a.collidesWith(PROBE, px, py, true) != expected) {
                        wrong++;
                    }
                    if (a.collidesWith(PROBE, px, py, false) != rect) {
                        wrong++;
                    }
                    hits += expected ? 1 : 0;
                }
            }
        }
        c.equal(0, wrong, "pixel tests against a 1x1 image agree with the naive pictures");
        c.equal(8 * 4, hits, "every transform keeps the shape's four pixels");

        // Two transformed sprites against each other.
        String other = "KK/K ";
        Sprite b = new Sprite(Pix.image(other, false));
        int[] bTransforms = {Sprite.TRANS_NONE, Sprite.TRANS_ROT90, Sprite.TRANS_MIRROR_ROT90, Sprite.TRANS_MIRROR};
        wrong = 0;
        int collisions = 0;
        for (int t = 0; t < 8; t++) {
            a.setTransform(t);
            a.setPosition(0, 0);
            String[] ga = naive(SHAPE, t);
            for (int k = 0; k < bTransforms.length; k++) {
                b.setTransform(bTransforms[k]);
                String[] gb = naive(other, bTransforms[k]);
                for (int by = -1; by < 4; by++) {
                    for (int bx = -1; bx < 4; bx++) {
                        b.setPosition(bx, by);
                        boolean expected = false;
                        for (int y = 0; y < gb.length; y++) {
                            for (int x = 0; x < gb[0].length(); x++) {
                                if (cell(gb, x, y) != ' ' && cell(ga, x + bx, y + by) != ' ') {
                                    expected = true;
                                }
                            }
                        }
                        collisions += expected ? 1 : 0;
                        if (a.collidesWith(b, true) != expected || b.collidesWith(a, true) != expected) {
                            wrong++;
                        }
                    }
                }
            }
        }
        c.equal(0, wrong, "sprite against sprite under transforms agrees with the naive pictures");
        c.that(collisions > 50, "the positions include collisions (" + collisions + ")");
    }

    private void tiledCollisions(Check c) {
        // Tile 1 has its upper-left pixel, tile 2 its lower-right one; the layer is 1 2 / 0 -1.
        TiledLayer t = new TiledLayer(2, 2, Pix.image("K   /   K", false), 2, 2);
        int anim = t.createAnimatedTile(0);
        t.setCell(0, 0, 1);
        t.setCell(1, 0, 2);
        t.setCell(1, 1, anim);
        t.setPosition(1, 1);
        String[] layer = Pix.rows("K   /   K/    /    ");
        Sprite a = new Sprite(Pix.image(SHAPE, false));
        int wrong = 0;
        int hits = 0;
        for (int tr = 0; tr < 8; tr++) {
            a.setTransform(tr);
            String[] ga = naive(SHAPE, tr);
            for (int ay = -2; ay < 5; ay++) {
                for (int ax = -3; ax < 5; ax++) {
                    a.setPosition(ax, ay);
                    boolean pixel = false;
                    boolean rect = false;
                    for (int y = 0; y < ga.length; y++) {
                        for (int x = 0; x < ga[0].length(); x++) {
                            int lx = ax + x - 1;
                            int ly = ay + y - 1;
                            if (ga[y].charAt(x) != ' ' && cell(layer, lx, ly) != ' ') {
                                pixel = true;
                            }
                            // By rectangle a cell counts when it is not 0 (the animated one too).
                            if (lx >= 0 && ly >= 0 && lx < 4 && ly < 4 && !(lx < 2 && ly >= 2)) {
                                rect = true;
                            }
                        }
                    }
                    hits += pixel ? 1 : 0;
                    if (a.collidesWith(t, true) != pixel || a.collidesWith(t, false) != rect) {
                        wrong++;
                    }
                }
            }
        }
        c.equal(0, wrong, "sprite against a TiledLayer agrees with the naive pictures");
        c.that(hits > 10, "the positions include pixel collisions (" + hits + ")");
        t.setVisible(false);
        a.setPosition(1, 1);
        a.setTransform(Sprite.TRANS_NONE);
        c.that(!a.collidesWith(t, false), "an invisible TiledLayer collides with nothing");
    }

    private void alphaAndVisibility(Check c) {
        Image faint = Image.createRGBImage(new int[] {0x01F80000, 0x00F80000}, 2, 1, true);
        Sprite s = new Sprite(faint);
        c.that(s.collidesWith(PROBE, 0, 0, true), "a pixel of alpha 1 is opaque");
        c.that(!s.collidesWith(PROBE, 1, 0, true), "a pixel of alpha 0 is not");
        Sprite other = new Sprite(PROBE);
        s.setVisible(false);
        c.that(!s.collidesWith(PROBE, 0, 0, false), "an invisible sprite misses an image");
        c.that(!s.collidesWith(other, false), "and a sprite");
        c.that(!other.collidesWith(s, false), "and is missed by one");
    }

    private void copiesAndImages(Check c) {
        Image six = Pix.image(SIX, false);
        Sprite s = new Sprite(Pix.image("RGB/KYM/RGB/KYM", false), 3, 2);
        s.defineReferencePixel(1, 0);
        s.setTransform(Sprite.TRANS_ROT270);
        s.setFrame(1);
        s.setRefPixelPosition(4, 4);
        Sprite copy = new Sprite(s);
        c.equal(s.getX(), copy.getX(), "the copy sits where the original is (x)");
        c.equal(s.getY(), copy.getY(), "the copy sits where the original is (y)");
        c.equal(1, copy.getFrame(), "the copy shows the same frame");
        Image a = Pix.blank(8, 8);
        Image b = Pix.blank(8, 8);
        s.paint(a.getGraphics());
        copy.paint(b.getGraphics());
        c.equal(Pix.picture(a), Pix.picture(b), "the copy draws the same picture");

        // setImage with fewer frames resets the sequence; the same frame size keeps the rest.
        s.setFrameSequence(new int[] {1, 0});
        s.setFrame(1);
        s.setImage(six, 3, 2);
        c.equal(1, s.getFrameSequenceLength(), "fewer frames drop a custom sequence");
        c.equal(0, s.getFrame(), "and the index");
        c.equal(4, s.getRefPixelX(), "the same frame size keeps the position (x)");
        c.equal(4, s.getRefPixelY(), "the same frame size keeps the position (y)");
        s.setImage(Pix.image("RGBK/YMC./RGBK/YMC.", false), 1, 1);
        c.equal(16, s.getRawFrameCount(), "a new frame size cuts new frames");
        c.equal(4, s.getRefPixelX(), "a new frame size keeps the reference pixel (x)");
        c.equal(4, s.getRefPixelY(), "a new frame size keeps the reference pixel (y)");
    }
}
