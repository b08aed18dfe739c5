/*
 * The default presenter: a canvas with the title, the lines (the selected one of a list marked
 * and moved by the up and down keys, chosen by fire) and the screen's commands on the soft
 * keys. It stands until the system's form and list screens are bound here.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;

final class CanvasPresenter extends ScreenPresenter {
    /** Shows s on a new text canvas. */
    public void show(Display display, TaskScreen s) {
        TextCanvas c = new TextCanvas(s);
        for (int i = 0; i < s.commands.length; i++) {
            c.addCommand(s.commands[i]);
        }
        c.setCommandListener(c);
        display.setCurrent(c);
    }

    /** The canvas of one screen. */
    static final class TextCanvas extends Canvas implements CommandListener {
        private final TaskScreen screen;

        TextCanvas(TaskScreen screen) {
            this.screen = screen;
        }

        protected void paint(Graphics g) {
            int w = getWidth();
            int h = getHeight();
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, w, h);
            g.setColor(0);
            int lh = Font.getDefaultFont().getHeight();
            int y = 2;
            if (screen.title != null) {
                g.drawString(screen.title, 2, y, Graphics.TOP | Graphics.LEFT);
                y += lh + 4;
            }
            for (int i = 0; i < screen.lines.length && y < h; i++) {
                if (i == screen.selected) {
                    g.drawRect(0, y - 1, w - 1, lh + 1);
                }
                g.drawString(screen.lines[i], 4, y, Graphics.TOP | Graphics.LEFT);
                y += lh + 2;
            }
        }

        protected void keyPressed(int key) {
            int action = getGameAction(key);
            int n = screen.lines.length;
            if (screen.selected < 0 || n == 0) {
                return;
            }
            if (action == UP) {
                screen.selected = (screen.selected + n - 1) % n;
                repaint();
            } else if (action == DOWN) {
                screen.selected = (screen.selected + 1) % n;
                repaint();
            } else if (action == FIRE && screen.commands.length > 0 && screen.listener != null) {
                screen.listener.commandAction(screen.commands[0], this);
            }
        }

        public void commandAction(Command c, Displayable d) {
            if (screen.listener != null) {
                screen.listener.commandAction(c, d);
            }
        }
    }
}
