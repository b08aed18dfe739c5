/*
 * TiledLayer and LayerManager: constructor and tile-set refusals, animated tiles, tile sets
 * with fewer tiles, fillCells at the edges, painting of a crafted tile image read back by
 * pixels (expected pictures drawn by hand), and the layer order, view window, translation and
 * clip of LayerManager.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

public final class GameLayerTest implements VmTest {
    /** Three 2x2 tiles side by side: red, green, blue. */
    static final String TILES = "RRGGBB/RRGGBB";

    public void run(Check c) throws Throwable {
        refusals(c);
        animatedTiles(c);
        tileSets(c);
        fillCells(c);
        painting(c);
        managerOrder(c);
        managerPaint(c);
    }

    /** What the constructor or a method throws for one case. */
    private static String attempt(int which, Image tiles) {
        try {
            TiledLayer t = new TiledLayer(3, 2, tiles, 2, 2);
            switch (which) {
                case 0: new TiledLayer(0, 2, tiles, 2, 2); break;
                case 1: new TiledLayer(3, 0, tiles, 2, 2); break;
                case 2: new TiledLayer(3, 2, tiles, 0, 2); break;
                case 3: new TiledLayer(3, 2, null, 2, 2); break;
                case 4: new TiledLayer(3, 2, tiles, 4, 2); break;
                case 5: new TiledLayer(3, 2, tiles, 2, 3); break;
                case 6: t.setStaticTileSet(tiles, 0, 2); break;
                case 7: t.setStaticTileSet(null, 2, 2); break;
                case 8: t.setStaticTileSet(tiles, 5, 2); break;
                case 9: t.createAnimatedTile(4); break;
                case 10: t.createAnimatedTile(-1); break;
                case 11: t.getAnimatedTile(-1); break;
                case 12: t.createAnimatedTile(1); t.setAnimatedTile(-2, 1); break;
                case 13: t.createAnimatedTile(1); t.setAnimatedTile(-1, 4); break;
                case 14: t.createAnimatedTile(1); t.getAnimatedTile(0); break;
                case 15: t.setCell(3, 0, 1); break;
                case 16: t.setCell(0, 2, 1); break;
                case 17: t.setCell(0, 0, 4); break;
                case 18: t.setCell(0, 0, -1); break;
                case 19: t.getCell(-1, 0); break;
                case 20: t.createAnimatedTile(1); t.setCell(0, 0, Integer.MIN_VALUE); break;
                default: t.createAnimatedTile(0); t.setCell(2, 1, -1); t.setCell(0, 0, 3); break;
            }
            return "none";
        } catch (Throwable e) {
            String n = e.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }

    private void refusals(Check c) {
        Image tiles = Pix.image(TILES, false);
        String[] expected = {
            "IllegalArgumentException", "IllegalArgumentException", "IllegalArgumentException",
            "NullPointerException", "IllegalArgumentException", "IllegalArgumentException",
            "IllegalArgumentException", "NullPointerException", "IllegalArgumentException",
            "IndexOutOfBoundsException", "IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "IndexOutOfBoundsException", "IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "IndexOutOfBoundsException", "IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "IndexOutOfBoundsException", "IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "none"};
        for (int i = 0; i < expected.length; i++) {
            c.equal(expected[i], attempt(i, tiles), "TiledLayer case " + i);
        }
        TiledLayer t = new TiledLayer(3, 2, tiles, 2, 2);
        c.equal(6, t.getWidth(), "layer width is columns x tile width");
        c.equal(4, t.getHeight(), "layer height is rows x tile height");
        c.equal(3, t.getColumns(), "columns");
        c.equal(2, t.getRows(), "rows");
        c.that(t.isVisible(), "a new layer is visible");
        t.setPosition(Integer.MAX_VALUE, 0);
        t.move(1, -5);
        c.equal(Integer.MIN_VALUE, t.getX(), "move wraps around");
        c.equal(-5, t.getY(), "move adds to y");
    }

    private void animatedTiles(Check c) {
        TiledLayer t = new TiledLayer(3, 2, Pix.image(TILES, false), 2, 2);
        int[] statics = {0, 3, 2, 1, 3, 2};
        for (int i = 0; i < statics.length; i++) {
            c.equal(-(i + 1), t.createAnimatedTile(statics[i]), "animated tile number " + (i + 1));
        }
        for (int i = 0; i < statics.length; i++) {
            c.equal(statics[i], t.getAnimatedTile(-(i + 1)), "animated tile " + (i + 1) + " kept after growth");
        }
        t.setAnimatedTile(-5, 1);
        c.equal(1, t.getAnimatedTile(-5), "setAnimatedTile");
        t.setCell(1, 1, -6);
        c.equal(-6, t.getCell(1, 1), "getCell gives the raw animated value");
    }

    private void tileSets(Check c) {
        Image tiles = Pix.image(TILES, false);
        TiledLayer t = new TiledLayer(3, 2, tiles, 2, 2);
        t.createAnimatedTile(2);
        t.setCell(0, 0, 3);
        t.setCell(1, 0, -1);
        t.setStaticTileSet(Pix.image("BBRRGGKK/BBRRGGKK", false), 2, 2);
        c.equal(3, t.getCell(0, 0), "more tiles keep the cells");
        c.equal(2, t.getAnimatedTile(-1), "more tiles keep the animated tiles");
        c.equal(-2, t.createAnimatedTile(1), "and their numbering");
        t.setStaticTileSet(Pix.image("GGRRBBKK/GGRRBBKK", false), 2, 2);
        c.equal(3, t.getCell(0, 0), "as many tiles keep the cells");
        c.equal(1, t.getAnimatedTile(-2), "and the animated tiles");
        t.setStaticTileSet(Pix.image("GG/GG/RR/RR", false), 1, 4);
        c.equal(1, t.getCellWidth(), "the new tile width");
        c.equal(4, t.getCellHeight(), "the new tile height");
        c.equal(3, t.getWidth(), "the layer width follows the tiles");
        c.equal(8, t.getHeight(), "the layer height follows the tiles");
        c.equal("0 0 0 / 0 0 0", cells(t), "fewer tiles empty the grid");
    }

    private void fillCells(Check c) {
        Image tiles = Pix.image(TILES, false);
        String[] expected = {"none", "IndexOutOfBoundsException", "IllegalArgumentException",
            "IndexOutOfBoundsException", "IndexOutOfBoundsException", "none", "IndexOutOfBoundsException",
            "IndexOutOfBoundsException"};
        int[][] args = {
            {0, 0, 0, 0, 1}, {3, 0, 0, 1, 1}, {0, 0, -1, 1, 1}, {0, 0, 4, 1, 1}, {1, 1, 1, 2, 1},
            {1, 1, 2, 1, 2}, {0, 0, 1, 1, 4}, {-1, 0, 1, 1, 1}};
        for (int i = 0; i < args.length; i++) {
            TiledLayer t = new TiledLayer(3, 2, tiles, 2, 2);
            String got;
            try {
                t.fillCells(args[i][0], args[i][1], args[i][2], args[i][3], args[i][4]);
                got = "none";
            } catch (Throwable e) {
                got = e.getClass().getName().substring(e.getClass().getName().lastIndexOf('.') + 1);
            }
            c.equal(expected[i], got, "fillCells case " + i);
        }
        TiledLayer t = new TiledLayer(3, 2, tiles, 2, 2);
        t.fillCells(1, 0, 2, 2, 2);
        c.equal("0 2 2 / 0 2 2", cells(t), "fillCells fills its rectangle only");
    }

    /** The grid as text. */
    private static String cells(TiledLayer t) {
        StringBuffer b = new StringBuffer();
        for (int r = 0; r < t.getRows(); r++) {
            if (r > 0) {
                b.append(" / ");
            }
            for (int col = 0; col < t.getColumns(); col++) {
                b.append(col > 0 ? " " : "").append(t.getCell(col, r));
            }
        }
        return b.toString();
    }

    private void painting(Check c) {
        TiledLayer t = new TiledLayer(3, 2, Pix.image(TILES, false), 2, 2);
        int a = t.createAnimatedTile(3);
        int none = t.createAnimatedTile(0);
        t.setCell(0, 0, 1);
        t.setCell(2, 0, 2);
        t.setCell(0, 1, a);
        t.setCell(1, 1, 3);
        t.setCell(2, 1, none);
        t.setPosition(1, 1);
        Image img = Pix.blank(8, 6);
        t.paint(img.getGraphics());
        c.equal("......../.RR..GG./.RR..GG./.BBBB.../.BBBB.../........", Pix.picture(img),
            "cells drawn with their tiles, empty and animated-to-0 cells left");
        t.setAnimatedTile(a, 2);
        t.paint(img.getGraphics());
        c.equal("......../.RR..GG./.RR..GG./.GGBB.../.GGBB.../........", Pix.picture(img),
            "the animated cell follows its static tile");

        Image clipped = Pix.blank(8, 6);
        Graphics g = clipped.getGraphics();
        g.setClip(0, 0, 3, 6);
        t.paint(g);
        c.equal("......../.RR...../.RR...../.GG...../.GG...../........", Pix.picture(clipped),
            "painting stays inside the clip");

        Image hidden = Pix.blank(8, 6);
        t.setVisible(false);
        t.paint(hidden.getGraphics());
        c.equal("......../......../......../......../......../........", Pix.picture(hidden),
            "an invisible layer draws nothing");

        // Fewer tiles: the grid empties and the next animated tile is -1 again.
        t.setVisible(true);
        t.setStaticTileSet(Pix.image("YY/YY", false), 2, 2);
        Image after = Pix.blank(8, 6);
        t.paint(after.getGraphics());
        c.equal("......../......../......../......../......../........", Pix.picture(after),
            "a tile set with fewer tiles empties the grid");
        c.equal(-1, t.createAnimatedTile(1), "and restarts the animated tiles at -1");
        c.equal("0 0 0 / 0 0 0", cells(t), "every cell is 0");
    }

    private void managerOrder(Check c) {
        Image tiles = Pix.image(TILES, false);
        TiledLayer[] l = new TiledLayer[6];
        for (int i = 0; i < l.length; i++) {
            l[i] = new TiledLayer(1, 1, tiles, 2, 2);
        }
        LayerManager m = new LayerManager();
        m.append(l[0]);
        m.append(l[1]);
        m.append(l[2]);
        c.equal("0 1 2", order(m, l), "append adds at the bottom");
        m.append(l[0]);
        c.equal("1 2 0", order(m, l), "append of a present layer moves it to the bottom");
        m.insert(l[3], 0);
        c.equal("3 1 2 0", order(m, l), "insert at the top");
        m.insert(l[0], 1);
        c.equal("3 0 1 2", order(m, l), "insert of a present layer counts after its removal");
        m.insert(l[4], 4);
        m.insert(l[5], 2);
        c.equal("3 0 5 1 2 4", order(m, l), "the array grows past four");
        m.remove(l[5]);
        m.remove(l[5]);
        c.equal("3 0 1 2 4", order(m, l), "remove, and remove of an absent layer");
        String[] expected = {"IndexOutOfBoundsException", "IndexOutOfBoundsException",
            "IndexOutOfBoundsException", "NullPointerException", "NullPointerException", "NullPointerException",
            "IndexOutOfBoundsException", "IllegalArgumentException"};
        for (int i = 0; i < expected.length; i++) {
            String got;
            try {
                switch (i) {
                    case 0: m.insert(l[0], 5); break;
                    case 1: m.insert(l[5], 6); break;
                    case 2: m.getLayerAt(5); break;
                    case 3: m.append(null); break;
                    case 4: m.insert(null, 0); break;
                    case 5: m.remove(null); break;
                    case 6: m.insert(l[5], -1); break;
                    default: m.setViewWindow(0, 0, -1, 1); break;
                }
                got = "none";
            } catch (Throwable e) {
                got = e.getClass().getName().substring(e.getClass().getName().lastIndexOf('.') + 1);
            }
            c.equal(expected[i], got, "LayerManager case " + i);
        }
        c.equal("3 0 1 2 4", order(m, l), "refused calls change nothing");
    }

    /** The manager's layers as indices into l. */
    private static String order(LayerManager m, TiledLayer[] l) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < m.getSize(); i++) {
            for (int k = 0; k < l.length; k++) {
                if (m.getLayerAt(i) == l[k]) {
                    b.append(i > 0 ? " " : "").append(k);
                }
            }
        }
        return b.toString();
    }

    private void managerPaint(Check c) {
        TiledLayer back = new TiledLayer(3, 2, Pix.image(TILES, false), 2, 2);
        back.fillCells(0, 0, 3, 2, 3);
        Sprite top = new Sprite(Pix.image("KK/KK", false));
        top.setPosition(2, 1);
        LayerManager m = new LayerManager();
        m.append(top);
        m.append(back);
        // The view window (1, 0, 4, 3) of the scene, drawn with its corner at (2, 1).
        m.setViewWindow(1, 0, 4, 3);
        Image img = Pix.blank(8, 5);
        Graphics g = img.getGraphics();
        g.translate(1, 0);
        g.setClip(0, 0, 7, 5);
        m.paint(g, 1, 1);
        c.equal("......../..BBBB../..BKKB../..BKKB../........", Pix.picture(img),
            "layers painted bottom first through the view window");
        c.equal(1, g.getTranslateX(), "translation x restored");
        c.equal(0, g.getTranslateY(), "translation y restored");
        c.equal(0, g.getClipX(), "clip x restored");
        c.equal(0, g.getClipY(), "clip y restored");
        c.equal(7, g.getClipWidth(), "clip width restored");
        c.equal(5, g.getClipHeight(), "clip height restored");
        top.setVisible(false);
        Image hidden = Pix.blank(8, 5);
        m.paint(hidden.getGraphics(), 2, 1);
        c.equal("......../..BBBB../..BBBB../..BBBB../........", Pix.picture(hidden),
            "an invisible layer is skipped");
    }
}
