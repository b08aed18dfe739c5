/*
 * Plays the MIDI device from its MIDIControl: the player is prefetched (it never starts), then
 * notes are sent one at a time with a second of silence between them: A (69) by a short event
 * on an organ, E (76) by a long event, C (72) with the channel volume at 0 (not heard), then
 * E (64) on strings after a program change. Each step is printed, so the test can tell what
 * the MIDlet saw from what the sound shows.
 */
package zelk.midisuite;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.control.MIDIControl;
import javax.microedition.midlet.MIDlet;

public class MidiDeviceMidlet extends MIDlet implements Runnable {
    private boolean started;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Form("MIDI device"));
        if (!started) {
            started = true;
            new Thread(this).start();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static void log(String s) {
        System.out.println("midi: " + s);
    }

    private static void pause(int ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            // go on
        }
    }

    /** Sounds a note for a second, then leaves a second of silence. */
    private static void note(MIDIControl m, int key) {
        m.shortMidiEvent(0x90, key, 100);
        pause(1000);
        m.shortMidiEvent(0x80, key, 0);
        pause(1000);
    }

    public void run() {
        Player p = null;
        try {
            p = Manager.createPlayer("device://midi");
            p.prefetch();
            log("state " + p.getState());
            MIDIControl m = (MIDIControl) p.getControl("MIDIControl");
            log("control " + (m != null));
            try {
                m.getProgram(0);
                log("getProgram answered");
            } catch (MediaException e) {
                log("getProgram message " + e.getMessage());
            }
            pause(2000);
            m.shortMidiEvent(0xC0, 19, 0);
            note(m, 69);
            int n = m.longMidiEvent(new byte[] {(byte) 0x90, 76, 100}, 0, 3);
            log("long event took " + n);
            pause(1000);
            m.longMidiEvent(new byte[] {(byte) 0x80, 76, 0}, 0, 3);
            pause(1000);
            m.setChannelVolume(0, 0);
            note(m, 72);
            m.setChannelVolume(0, 127);
            m.setProgram(0, -1, 48);
            note(m, 64);
            log("done");
        } catch (Exception e) {
            log("failed " + e + " " + e.getMessage());
        } finally {
            if (p != null) {
                p.close();
            }
        }
    }
}
