/*
 * Players from "http:" locators against the loopback server that
 * src/media/tests/media_http_test.py starts (its address in the property
 * "com.zelk.test.mediaServer"): WAV and MIDI content that plays, the server's content type
 * ignored, and the failures a network gives (a missing file, a page instead of sound, a body
 * cut short in its header or in its samples), each a clear exception that leaves the player
 * CLOSED and no native player registered. The server checks that every connection was closed
 * by the device.
 */
package com.zelk.vmtests;

import com.zelk.media.ContentTypeRegistry;
import java.io.IOException;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;

public final class MediaHttpTest implements VmTest {
    public void run(Check c) throws Throwable {
        String base = System.getProperty("com.zelk.test.mediaServer");
        c.that(base != null, "the server's address is given");
        if (base == null) {
            return;
        }
        com.zelk.system.TaskRequestBroker.getInstance().startWorker();
        ContentTypeRegistry.startMedia();
        try {
            plays(c, base);
            failures(c, base);
        } finally {
            ContentTypeRegistry.stopMedia();
            com.zelk.system.TaskRequestBroker.getInstance().stopWorker();
        }
    }

    /** "class:message" of what createPlayer, realize and prefetch of url throw; the state left. */
    static String attempt(String url, Player[] made) {
        Player p = null;
        try {
            p = Manager.createPlayer(url);
            made[0] = p;
            p.realize();
            p.prefetch();
            return "none";
        } catch (Exception e) {
            String n = e.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1) + ":" + e.getMessage();
        }
    }

    private static void plays(Check c, String base) throws Exception {
        // The server's content type is not used: "text/plain" WAV bytes play as WAV.
        String[][] good = {
            {"/bark.wav", "audio/x-wav", "295000"},
            {"/typed-as-text/bark.wav", "audio/x-wav", "295000"},
            {"/pattern.mid", "audio/midi", ""},
        };
        for (int i = 0; i < good.length; i++) {
            String url = base + good[i][0];
            Player p = Manager.createPlayer(url);
            MediaTest.Events e = new MediaTest.Events();
            p.addPlayerListener(e);
            p.realize();
            c.equal(good[i][1], p.getContentType(), url + " type from its name");
            if (good[i][2].length() > 0) {
                c.equal(good[i][2], String.valueOf(p.getDuration()), url + " duration");
            } else {
                p.prefetch();
                c.that(p.getDuration() > 1000000, url + " duration known (" + p.getDuration() + ")");
                p.setMediaTime(p.getDuration() - 300000);
            }
            long ms = MediaTest.playToEnd(p, e, 2);
            c.that(ms > 0 && ms < 8000, url + " plays to its end (" + ms + " ms, " + e.joined() + ")");
            p.close();
            c.equal(Player.CLOSED, p.getState(), url + " closed");
        }
        c.equal(0, ContentTypeRegistry.handleCount(), "no native player left after playing");
    }

    private static void failures(Check c, String base) throws Exception {
        // url suffix, what createPlayer/realize/prefetch throw (prefix), the state left (-1: no player)
        String[][] bad = {
            {"/missing.wav", "IOException:Bad media locator '" + base + "/missing.wav'", "-1"},
            {"/gone.mid", "IOException:Bad media locator '" + base + "/gone.mid'", "-1"},
            {"/page.wav", "MediaException:", "0"},
            {"/cut.wav", "MediaException:", "0"},
            {"/cut.mid", "MediaException:", "0"},
            {"/cut-late.wav", "MediaException:", "0"},
            {"/song.mp3", "MediaException:locator: Unsupported type '" + base + "/song.mp3'", "-1"},
            {"/noname", "MediaException:locator: Unsupported type '" + base + "/noname'", "-1"},
        };
        for (int i = 0; i < bad.length; i++) {
            Player[] made = new Player[1];
            String got = attempt(base + bad[i][0], made);
            c.that(got.startsWith(bad[i][1]), bad[i][0] + " fails: " + got);
            int state = made[0] == null ? -1 : made[0].getState();
            c.equal(Integer.parseInt(bad[i][2]), state, bad[i][0] + " leaves the player in state");
            // A failed player is already CLOSED, its connection given back by the failure itself.
            if (made[0] != null && made[0].getState() != Player.CLOSED) {
                made[0].close();
            }
        }
        c.equal(0, ContentTypeRegistry.handleCount(), "no native player left after the failures");
        // The last request: the server checks that every connection before it was closed.
        String closed = attempt(base + "/done.wav", new Player[1]);
        c.that(closed.startsWith("IOException:Bad media locator"), "the server is told the run ended: " + closed);
    }
}
