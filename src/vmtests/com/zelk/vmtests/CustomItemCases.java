/*
 * CustomItem over the bound form window, run by the screens' group on its Display: the first
 * paint at the native item's size shows on the screen, keys, pointer, traversal and the
 * visibility events reach the application from native events, repaints are dropped while the
 * item is hidden and merged while one is queued, what the application's methods throw is
 * reported while the layout falls back to 10 pixels, and an item whose height depends on its
 * width is sized for the width an item is laid out within, when created and when invalidated.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.LcduiAccess;

final class CustomItemCases {
    /** A custom item that logs its callbacks and paints itself in one colour. */
    static final class Cell extends CustomItem {
        final StringBuffer log = new StringBuffer();
        int colour = 0x0000F8;
        boolean keep;
        String failIn = "";

        Cell(String label) {
            super(label);
        }

        private void fail(String where) {
            if (failIn.equals(where)) {
                throw new RuntimeException(where + " failed");
            }
        }

        synchronized String take() {
            String s = log.toString();
            log.setLength(0);
            return s;
        }

        private synchronized void note(String s) {
            log.append(s).append(';');
        }

        protected int getMinContentWidth() {
            return 20;
        }

        protected int getMinContentHeight() {
            return 10;
        }

        protected int getPrefContentWidth(int height) {
            fail("prefWidth");
            return 60;
        }

        protected int getPrefContentHeight(int width) {
            return 30;
        }

        protected void paint(Graphics g, int w, int h) {
            note("paint " + w + " " + h + (g.getColor() == 0 ? "" : " colour kept"));
            fail("paint");
            g.setColor(colour);
            g.fillRect(0, 0, w, h);
        }

        protected void keyPressed(int keyCode) {
            note("press " + keyCode);
            fail("key");
        }

        protected void keyReleased(int keyCode) {
            note("release " + keyCode);
        }

        protected void keyRepeated(int keyCode) {
            note("repeat " + keyCode);
        }

        protected void pointerPressed(int x, int y) {
            note("pointer pressed " + x + " " + y);
        }

        protected void pointerDragged(int x, int y) {
            note("pointer dragged " + x + " " + y);
        }

        protected void pointerReleased(int x, int y) {
            note("pointer released " + x + " " + y);
        }

        protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] rect) {
            note("traverse " + dir + " " + viewportWidth + " " + viewportHeight + " " + rect[0] + " " + rect[1] + " "
                + rect[2] + " " + rect[3]);
            fail("traverse");
            return keep;
        }

        protected void traverseOut() {
            note("out");
        }

        protected void showNotify() {
            note("show");
        }

        protected void hideNotify() {
            note("hide");
        }

        protected void sizeChanged(int w, int h) {
            note("size " + w + " " + h);
        }

        void askRepaint() {
            repaint();
        }

        void askRepaint(int x, int y, int w, int h) {
            repaint(x, y, w, h);
        }

        int modes() {
            return getInteractionModes();
        }
    }

    /**
     * Text of a number of characters that wraps at the width it is given, as a paragraph or a
     * grid does: one line for an unbounded width, more lines the narrower it is. It logs the
     * sizes it is asked for and the sizes and paints it gets.
     */
    static final class Wrapped extends CustomItem {
        static final int LINE = 12;
        static final int CHAR = 6;
        final StringBuffer log = new StringBuffer();
        int chars;

        Wrapped(int chars) {
            super(null);
            this.chars = chars;
        }

        synchronized String take() {
            String s = log.toString();
            log.setLength(0);
            return s;
        }

        private synchronized void note(String s) {
            log.append(s).append(';');
        }

        /** The lines the text takes at width (one line when the width is unbounded). */
        int lines(int width) {
            return width <= 0 ? 1 : (chars * CHAR + width - 1) / width;
        }

        protected int getMinContentWidth() {
            return CHAR;
        }

        protected int getMinContentHeight() {
            return LINE;
        }

        protected int getPrefContentWidth(int height) {
            note("width for " + height);
            int rows = height <= 0 ? 1 : Math.max(1, height / LINE);
            return (chars + rows - 1) / rows * CHAR;
        }

        protected int getPrefContentHeight(int width) {
            note("height for " + width);
            return lines(width) * LINE;
        }

        protected void paint(Graphics g, int w, int h) {
            note("paint " + w + " " + h);
        }

        protected void sizeChanged(int w, int h) {
            note("size " + w + " " + h);
        }

        /** More text: the item asks to be laid out again. */
        void grow(int more) {
            chars += more;
            invalidate();
        }
    }

    /** The screen's access: show, post and settle as the screens' group does them. */
    interface Screen {
        void show(Form f) throws InterruptedException;

        void post(int op, int[] ints) throws InterruptedException;

        void settle() throws InterruptedException;

        Display display();
    }

    private CustomItemCases() {
    }

    /** The native id of a shown item. */
    private static int idOf(CustomItem item) {
        return ((Integer) LcduiAccess.getItemData(item)).intValue();
    }

    static void run(Check c, Screen s) throws Throwable {
        Cell cell = new Cell("cell");
        cell.askRepaint();
        s.settle();
        c.equal("", cell.take(), "a repaint before the item was ever shown does nothing");
        c.equal("IllegalArgumentException", thrownByGameAction(cell), "getGameAction(0) is refused");

        Form f = new Form("Custom");
        f.append(cell);
        s.show(f);
        s.settle();
        String first = cell.take();
        c.that(first.startsWith("size ") && first.indexOf("show;paint ") > 0,
            "shown: the size, showNotify, then a paint at the native size (" + first + ")");
        c.that(ScreensTest.screenPixels(0x001F) >= 20 * 10, "the painted buffer shows on the screen");

        int id = idOf(cell);
        int[][] posts = {
            {27, id, 53, 0}, {27, id, 53, 1}, {27, id, 53, 2}, {27, id, 53, 7},
            {28, id, 3, 4, 0}, {28, id, 5, 6, 1}, {28, id, 7, 8, 2},
            {33, id},
        };
        for (int i = 0; i < posts.length; i++) {
            int[] ints = new int[posts[i].length - 1];
            System.arraycopy(posts[i], 1, ints, 0, ints.length);
            s.post(posts[i][0], ints);
        }
        c.equal("press 53;repeat 53;release 53;pointer pressed 3 4;pointer dragged 5 6;pointer released 7 8;out;",
            cell.take(), "keys, pointer actions and traverse-out from native events (action 7 ignored)");

        s.post(32, new int[] {id, 6, 240, 300, 0, 0, 60, 30});
        c.equal("traverse 6 240 300 0 0 60 30;out;", cell.take(), "a refused traversal is followed by traverseOut");
        cell.keep = true;
        s.post(32, new int[] {id, 6, 240, 300, 0, 0, 60, 30});
        c.equal("traverse 6 240 300 0 0 60 30;", cell.take(), "a kept traversal is not");

        s.post(29, new int[] {id});
        cell.askRepaint();
        s.settle();
        c.equal("hide;", cell.take(), "hidden: hideNotify, and repaints do nothing");
        s.post(30, new int[] {id});
        c.equal("show;", cell.take(), "shown again: showNotify once");
        s.post(30, new int[] {id});
        c.equal("", cell.take(), "a second show event changes nothing");

        cell.colour = 0xF80000;
        cell.askRepaint();
        cell.askRepaint();
        s.settle();
        String twice = cell.take();
        c.that(twice.startsWith("paint ") && twice.indexOf(";paint") < 0, "two repaints before the paint give one (" + twice + ")");
        cell.askRepaint(0, 0, 5, 5);
        cell.askRepaint(5, 5, 5, 5);
        s.settle();
        String regions = cell.take();
        c.that(regions.startsWith("paint ") && regions.indexOf(";paint ") > 0, "two region repaints give two paints ("
            + regions + ")");
        c.that(ScreensTest.screenPixels(0xF800) >= 20 * 10, "the repainted buffer shows on the screen");

        // The application's exceptions are reported, never passed on.
        LcduiTest.LISTENER.take();
        cell.failIn = "key";
        s.post(27, new int[] {id, 49, 0});
        cell.failIn = "traverse";
        s.post(32, new int[] {id, 1, 240, 300, 0, 0, 60, 30});
        c.equal("press 49;traverse 1 240 300 0 0 60 30;out;", cell.take(), "a throwing traverse counts as refused");
        c.equal("key failed;traverse failed;", LcduiTest.LISTENER.take(), "both exceptions reach the listener");

        Cell broken = new Cell("broken");
        broken.failIn = "prefWidth";
        Form g = new Form("Broken");
        g.append(broken);
        s.show(g);
        s.settle();
        c.that(LcduiTest.LISTENER.take().indexOf("prefWidth failed;") >= 0, "a throwing size method is reported");
        c.that(broken.take().indexOf("paint ") >= 0, "and the item is still laid out and painted");
        c.equal("hide;", cell.take(), "another screen replacing its Form hides the item");
        s.show(f);
        s.settle();
        String again = cell.take();
        c.that(again.indexOf("show;") >= 0 && again.indexOf("hide") < 0, "its Form shown again shows it again (" + again + ")");
        s.show(g);
        s.settle();
        c.equal("hide;", cell.take(), "and replaced again, it hears hideNotify once more");
        c.that((cell.modes() & 0x0F) == 0x0F, "key press, release and both traversals are always interaction modes");
        wrapped(c, s);
    }

    /**
     * An item whose height depends on its width is asked its height for the width an item is
     * laid out within (160), then its width for that height, and is created at that size; so
     * again when its content grows and it asks to be laid out again.
     */
    private static void wrapped(Check c, Screen s) throws InterruptedException {
        Wrapped text = new Wrapped(100);
        Form f = new Form("Wrapped");
        f.append(text);
        s.show(f);
        s.settle();
        // 100 characters of 6 pixels in 160: 4 lines of 12 pixels, 25 characters a line.
        String shown = text.take();
        c.that(shown.startsWith("height for 160;width for 48;size 150 48;"),
            "asked its height for the width limit, then its width for that height, and sized so (" + shown + ")");
        c.that(shown.indexOf("paint 150 48;") > 0, "painted at that size (" + shown + ")");
        text.grow(100);
        s.settle();
        String grown = text.take();
        c.that(grown.startsWith("height for 160;width for 96;size 150 96;"),
            "grown to 200 characters it is asked again and laid out at 8 lines (" + grown + ")");
        c.that(grown.indexOf("paint 150 96;") > 0, "and painted at the new size (" + grown + ")");
    }

    /** The simple name of what getGameAction(0) throws, or "none". */
    private static String thrownByGameAction(CustomItem item) {
        try {
            item.getGameAction(0);
            return "none";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }
}
