/*
 * Game layer rates (run by hand, bench/game.cmake): LayerManager frames per second for a
 * screen-sized TiledLayer of 16x16 tiles under eight moving sprites drawn into a 240x320
 * image, and Sprite pixel collisions per second (two 16x16 sprites overlapping by half, one
 * turned). Arguments: the frame count (collisions are twenty times as many), then "frames"
 * or "collisions" for one side alone (so that a count of guest instructions covers one
 * kind); prints the rates measured.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

public final class GameBench {
    /** No instances. */
    private GameBench() {
    }

    /** An image of w by h filled with stripes of a few colours, every other 4x4 block clear. */
    static Image tiles(int w, int h, boolean holes) {
        int[] argb = new int[w * h];
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                boolean clear = holes && ((x >> 2) + (y >> 2)) % 2 == 0;
                argb[y * w + x] = clear ? 0 : 0xFF000000 | (x * 0x0B0503 + y * 0x030B05) & 0xFFFFFF;
            }
        }
        return Image.createRGBImage(argb, w, h, holes);
    }

    public static void main(String[] args) {
        int frames = args.length > 0 ? Integer.parseInt(args[0]) : 100;
        String only = args.length > 1 ? args[1] : "";
        if (!only.equals("collisions")) {
            layerFrames(frames);
        }
        if (!only.equals("frames")) {
            collisions(frames * 20);
        }
    }

    /** Paints frames of the tiled background under eight sprites; prints the rate. */
    private static void layerFrames(int frames) {
        Image screen = Image.createImage(240, 320);
        Graphics g = screen.getGraphics();
        TiledLayer back = new TiledLayer(15, 20, tiles(64, 64, false), 16, 16);
        for (int r = 0; r < 20; r++) {
            for (int c = 0; c < 15; c++) {
                back.setCell(c, r, 1 + (r * 15 + c) % 16);
            }
        }
        LayerManager m = new LayerManager();
        Sprite[] sprites = new Sprite[8];
        Image frameImage = tiles(64, 16, true);
        for (int i = 0; i < sprites.length; i++) {
            sprites[i] = new Sprite(frameImage, 16, 16);
            m.append(sprites[i]);
        }
        m.append(back);
        long start = System.currentTimeMillis();
        for (int n = 0; n < frames; n++) {
            for (int i = 0; i < sprites.length; i++) {
                sprites[i].setPosition((n * (i + 1) * 3) % 224, (n * 2 + i * 37) % 304);
                sprites[i].nextFrame();
            }
            m.paint(g, 0, 0);
        }
        long ms = Math.max(1, System.currentTimeMillis() - start);
        System.out.println("game bench: " + frames + " LayerManager frames in " + ms + " ms, "
            + frames * 1000 / ms + " frames/s");
    }

    /** Tests pixel collisions of two half-overlapping sprites, one turned; prints the rate. */
    private static void collisions(int tests) {
        Image frameImage = tiles(64, 16, true);
        Sprite a = new Sprite(frameImage, 16, 16);
        Sprite b = new Sprite(frameImage, 16, 16);
        b.setTransform(Sprite.TRANS_ROT90);
        b.setPosition(8, 8);
        int hits = 0;
        long start = System.currentTimeMillis();
        for (int n = 0; n < tests; n++) {
            a.setFrame(n & 3);
            if (a.collidesWith(b, true)) {
                hits++;
            }
        }
        long ms = Math.max(1, System.currentTimeMillis() - start);
        System.out.println("game bench: " + tests + " pixel collisions (" + hits + " hits) in " + ms + " ms, "
            + tests * 1000L / ms + " per second");
    }
}
