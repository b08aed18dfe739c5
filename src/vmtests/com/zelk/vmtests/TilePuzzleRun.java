/*
 * The checks of the WTK's TilePuzzle run headless (InstalledMidletRun with "tilepuzzle"): the
 * board is read back from the screen's pixels cell by cell. The game draws a 4 by 4 grid of
 * cells, each cellw = width of 'M' + 7 by cellh = font height + 1 pixels, 10 pixels below the
 * Canvas's top and centred across it; the first eight pieces are outlined in black, the other
 * seven filled black, and the blank cell is left white. At start the pieces are at home (the blank in the
 * bottom right corner); "Start" shuffles the pieces but keeps the blank there; the down key
 * slides the piece above the blank down, the up key slides it back.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.midlet.MIDlet;

final class TilePuzzleRun {
    /** What a cell shows. */
    static final char EMPTY = '.';
    static final char FILLED = '#';
    static final char OUTLINED = 'o';
    static final char OTHER = '?';
    /** Cells across and down. */
    static final int GRID = 4;

    /** No instances. */
    private TilePuzzleRun() {
    }

    /** Runs the checks on the MIDlet's Display. */
    static void run(Check c, MIDlet m) throws InterruptedException {
        Display d = Display.getDisplay(m);
        Displayable board = null;
        for (int i = 0; i < 100 && !(board instanceof Canvas && board.isShown()); i++) {
            Thread.sleep(200);
            board = d.getCurrent();
        }
        c.that(board instanceof Canvas && board.isShown(), "the board's Canvas is shown: " + board);
        if (!(board instanceof Canvas)) {
            return;
        }
        Font f = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_MEDIUM);
        int cellw = f.charWidth('M') + 7;
        int cellh = f.getHeight() + 1;
        int left = (board.getWidth() - GRID * cellw + 1) / 2;
        int top = MidletRun.TOP + 10;
        String home = "oooo" + "oooo" + "####" + "###.";
        String shown = await(home, left, top, cellw, cellh);
        c.equal(home, shown, "the board at start: pieces at home, rows by rows");
        InstalledMidletRun.press(c, d, "Start");
        String shuffled = awaitChange(shown, left, top, cellw, cellh);
        c.equal(EMPTY, shuffled.charAt(15), "Start keeps the blank in the corner: " + shuffled);
        c.equal(8, count(shuffled, OUTLINED), "eight outlined pieces after Start: " + shuffled);
        c.equal(7, count(shuffled, FILLED), "seven filled pieces after Start: " + shuffled);
        MidletRun.script(c, "key down\n");
        String down = awaitChange(shuffled, left, top, cellw, cellh);
        c.equal(shuffled.substring(0, 11) + EMPTY + shuffled.substring(12, 15) + shuffled.charAt(11), down,
            "the down key slides the piece above the blank down");
        MidletRun.script(c, "key up\n");
        String up = awaitChange(down, left, top, cellw, cellh);
        c.equal(shuffled, up, "the up key slides it back");
    }

    /** Waits up to about 20 s for the board to read want; the board read last. */
    private static String await(String want, int left, int top, int cellw, int cellh) throws InterruptedException {
        String now = read(left, top, cellw, cellh);
        for (int i = 0; i < 100 && !now.equals(want); i++) {
            Thread.sleep(200);
            now = read(left, top, cellw, cellh);
        }
        return now;
    }

    /**
     * Waits up to about 20 s for the board to read other than before and then to hold still
     * (one repaint may be half copied); the board read last.
     */
    private static String awaitChange(String before, int left, int top, int cellw, int cellh)
            throws InterruptedException {
        String now = read(left, top, cellw, cellh);
        for (int i = 0; i < 100 && now.equals(before); i++) {
            Thread.sleep(200);
            now = read(left, top, cellw, cellh);
        }
        // Still until two reads 300 ms apart agree (under load a repaint can take longer).
        String last = now;
        for (int i = 0; i < 30; i++) {
            Thread.sleep(300);
            now = read(left, top, cellw, cellh);
            if (now.equals(last)) {
                break;
            }
            last = now;
        }
        return now;
    }

    /** The sixteen cells, row by row. */
    static String read(int left, int top, int cellw, int cellh) {
        StringBuffer b = new StringBuffer();
        for (int y = 0; y < GRID; y++) {
            for (int x = 0; x < GRID; x++) {
                b.append(cell(left + x * cellw, top + y * cellh, cellw, cellh));
            }
        }
        return b.toString();
    }

    /**
     * What the cell at (x0, y0) shows: nothing black (empty), black over most of it with its
     * corner black (filled), a black corner with most of it white (outlined).
     */
    static char cell(int x0, int y0, int cellw, int cellh) {
        int black = 0;
        int all = 0;
        for (int y = y0; y < y0 + cellh - 1; y++) {
            for (int x = x0; x < x0 + cellw - 1; x++) {
                all++;
                black += ScreenProbe.pixel(x, y) == MidletRun.BLACK ? 1 : 0;
            }
        }
        boolean corner = ScreenProbe.pixel(x0, y0) == MidletRun.BLACK;
        if (black == 0) {
            return EMPTY;
        }
        if (corner && black * 2 > all) {
            return FILLED;
        }
        return corner ? OUTLINED : OTHER;
    }

    /** How many times ch occurs in s. */
    private static int count(String s, char ch) {
        int n = 0;
        for (int i = 0; i < s.length(); i++) {
            n += s.charAt(i) == ch ? 1 : 0;
        }
        return n;
    }
}
