/*
 * Turns the events of a Sound's media player into the Sound's own states for the
 * application's SoundListener. Forwarding is switched off while a Sound replaces its player,
 * so the close of the old one is not reported. Events arrive on the media event thread, which
 * must survive a listener that throws: that is reported as an application callback's failure.
 */
package com.zelk.nokia;

import com.nokia.mid.sound.Sound;
import com.nokia.mid.sound.SoundListener;
import com.zelk.ams.UncaughtExceptionListeners;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

public final class NokiaPlayerListener implements PlayerListener {
    SoundListener soundListener;
    Sound sound;
    boolean forwarding = true;

    /** Sets the owner and its listener (null silences it); forwarding resumes. */
    public void setSoundListener(Sound s, SoundListener l) {
        sound = s;
        soundListener = l;
        forwarding = true;
    }

    /** Whether an application listener is set. */
    public boolean hasSoundListener() {
        return soundListener != null;
    }

    /** Tells the listener, when there is one, whatever forwarding says. */
    public void sendEventToListener(int event) {
        SoundListener l = soundListener;
        if (l != null) {
            l.soundStateChanged(sound, event);
        }
    }

    /** Stops passing player events on. */
    public void rejectSoundListener() {
        forwarding = false;
    }

    /** Passes player events on again. */
    public void resetSoundListener() {
        forwarding = true;
    }

    public void playerUpdate(Player p, String event, Object data) {
        SoundListener l = soundListener;
        if (!forwarding || l == null) {
            return;
        }
        int state;
        if (PlayerListener.STARTED.equals(event)) {
            state = Sound.SOUND_PLAYING;
        } else if (PlayerListener.STOPPED.equals(event) || PlayerListener.END_OF_MEDIA.equals(event)) {
            state = Sound.SOUND_STOPPED;
        } else if (PlayerListener.CLOSED.equals(event)) {
            state = Sound.SOUND_UNINITIALIZED;
        } else {
            return;
        }
        try {
            l.soundStateChanged(sound, state);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, l);
        }
    }
}
