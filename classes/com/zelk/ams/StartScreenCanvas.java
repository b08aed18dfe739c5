/*
 * The start and end screen of a run: a plain screen (an image, or text 217) that ends after
 * its delay, on a key or pointer press when dismissible, and tells its listener or wakes its
 * waiter once. While a key sequence is armed, keys never end it: typing the sequence runs the
 * key action, any other key disarms it.
 */
package com.zelk.ams;

import com.zelk.midp.lcdui.UiTimerHandle;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;

public final class StartScreenCanvas extends Canvas implements Runnable {
    /** Passed to the listener when the screen ends. */
    public static final Command doneCommand = new Command("", Command.SCREEN, 1);

    Displayable next;
    Display screenDisplay;
    Image image;
    boolean dismissed;
    boolean timerStarted;
    boolean dismissible;
    int imageX;
    int imageY;
    int width;
    int height;
    int delay;
    int background;
    int foregroundColour;
    CommandListener listener;
    Object waiter;
    String keySequence;
    int keyIndex;
    Runnable keyAction;
    UiTimerHandle timer;

    /** A screen on display with its image (or none), delay and dismissible flag. */
    public StartScreenCanvas(Display display, Image image, int delay, boolean dismissible, int background) {
        screenDisplay = display;
        this.image = image;
        this.delay = delay;
        this.dismissible = dismissible;
        this.background = background;
        foregroundColour = background == 0 ? 0xFFFFFF : 0;
        setFullScreenMode(true);
        width = getWidth();
        height = getHeight();
    }

    protected void sizeChanged(int w, int h) {
        width = w;
        height = h;
        if (image != null) {
            imageX = Math.max(0, (w - image.getWidth()) / 2);
            imageY = Math.max(0, (h - image.getHeight()) / 2);
        }
    }

    protected void paint(Graphics g) {
        g.setColor(background);
        g.fillRect(0, 0, getWidth(), getHeight());
        if (image != null) {
            g.drawImage(image, imageX, imageY, Graphics.TOP | Graphics.LEFT);
        } else {
            g.setColor(foregroundColour);
            g.drawString(AmsText.get(217), getWidth() / 2, (getHeight() - Font.getDefaultFont().getHeight()) / 2,
                    Graphics.TOP | Graphics.HCENTER);
        }
        startTimer();
    }

    /** Starts the timer once: the first paint, or the show when no paint comes. */
    synchronized void startTimer() {
        if (!timerStarted && !dismissed) {
            timerStarted = true;
            timer = LcduiAccess.scheduleTask(screenDisplay, this, delay, false);
        }
    }

    protected void keyPressed(int key) {
        if (keyAction != null) {
            if (keyIndex == 0 && timer != null) {
                timer.cancel();
                timer = LcduiAccess.scheduleTask(screenDisplay, this, 1000, false);
            }
            if (keyIndex < 0) {
                return;
            }
            if (keyIndex < keySequence.length() && key == keySequence.charAt(keyIndex)) {
                keyIndex++;
                if (keyIndex == keySequence.length()) {
                    keyAction.run();
                }
            } else {
                keyIndex = -1;
            }
            return;
        }
        if (dismissible) {
            end();
        }
    }

    protected void pointerPressed(int x, int y) {
        if (dismissible) {
            end();
        }
    }

    /** The timer: the screen ends. */
    public void run() {
        end();
    }

    /** Ends the screen once. */
    void end() {
        synchronized (this) {
            if (dismissed) {
                return;
            }
            dismissed = true;
            image = null;
        }
        if (next != null) {
            screenDisplay.setCurrent(next);
        }
        if (listener != null) {
            listener.commandAction(doneCommand, this);
        }
        if (waiter != null) {
            synchronized (waiter) {
                waiter.notifyAll();
            }
        }
    }
}
