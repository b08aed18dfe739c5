/*
 * The Nokia sound class: a tone, a ringing tone, or WAV or MIDI data played through the media
 * API. Tones become a MIDI file first; every play makes a fresh player over the data. Only one
 * Sound sounds at a time: the player of the one before is stopped and closed when another
 * starts. One lock for every Sound guards the players and the current one.
 */
package com.nokia.mid.sound;

import com.zelk.nokia.NokiaPlayerListener;
import com.zelk.nokia.NokiaToneToMidi;
import com.zelk.nokia.ToneMidiWriter;
import java.io.ByteArrayInputStream;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.control.VolumeControl;

public class Sound {
    public static final int SOUND_PLAYING = 0;
    public static final int SOUND_STOPPED = 1;
    public static final int SOUND_UNINITIALIZED = 3;
    public static final int FORMAT_TONE = 1;
    public static final int FORMAT_WAV = 5;

    /** The gain of a new or released Sound (level 65 of 100). */
    private static final int DEFAULT_GAIN = 166;
    /** The longest single tone in milliseconds the MIDI writer takes. */
    private static final long LONGEST_TONE = 0x0FFFFFFF;
    private static final String BAD_DATA = "The sound values/data is illegal or corrupt";

    private static final int[] supportedFormats = {FORMAT_TONE, FORMAT_WAV};
    private static Player currentPlayer;
    private static final Object soundLock = new Object();

    // The data, loop count and player are package-private for the test image's probe.
    byte[] soundData;
    private boolean hasData;
    private String contentType;
    private boolean silentTone;
    private int format;
    int loopCount = 1;
    Player player;
    private final NokiaPlayerListener playerListener = new NokiaPlayerListener();
    private final NokiaToneToMidi toneConverter = new NokiaToneToMidi();
    private int gain = DEFAULT_GAIN;

    public Sound(byte[] data, int type) {
        prepareData(data, type);
    }

    public Sound(int freq, long duration) {
        setTone(freq, duration, "duration: negative or zero.");
    }

    public void init(byte[] data, int type) {
        release();
        player = null;
        prepareData(data, type);
    }

    public void init(int freq, long duration) {
        release();
        player = null;
        setTone(freq, duration, "duration: negative or zero");
    }

    /** Makes the data a single tone after checking it; durationMessage names a bad duration. */
    private void setTone(int freq, long duration, String durationMessage) {
        if (duration <= 0) {
            throw new IllegalArgumentException(durationMessage);
        }
        if (freq < 0) {
            throw new IllegalArgumentException("freq: not in given range");
        }
        silentTone = freq == 0;
        contentType = "audio/midi";
        format = FORMAT_TONE;
        soundData = toneToMidi(freq, duration);
        hasData = true;
    }

    /** Takes data of type: a ringing tone, or WAV or MIDI bytes (copied). */
    private void prepareData(byte[] data, int type) {
        if (data == null) {
            throw new NullPointerException("the data is null.");
        }
        if (type == FORMAT_TONE) {
            soundData = toneConverter.convertToMidi(data);
            contentType = "audio/midi";
        } else if (type == FORMAT_WAV) {
            byte[] copy = new byte[data.length];
            System.arraycopy(data, 0, copy, 0, data.length);
            soundData = copy;
            if (startsWith(data, "RIFF")) {
                contentType = "audio/x-wav";
            } else if (startsWith(data, "MThd")) {
                contentType = "audio/midi";
            } else {
                throw new IllegalArgumentException("error data.");
            }
        } else {
            throw new IllegalArgumentException("unsupported type.");
        }
        silentTone = false;
        format = type;
        hasData = true;
    }

    /**
     * Whether data begins with the four-letter tag, read a byte at a time only while it still
     * matches (a short array that matches so far runs past its end).
     */
    private static boolean startsWith(byte[] data, String tag) {
        for (int i = 0; i < tag.length(); i++) {
            if (data[i] != tag.charAt(i)) {
                return false;
            }
        }
        return true;
    }

    /** A MIDI file of one note nearest freq lasting duration ms, on a full channel volume. */
    private static byte[] toneToMidi(int freq, long duration) {
        ToneMidiWriter w = new ToneMidiWriter(1);
        w.addController(0, 7, 127);
        w.addProgramChange(0, 75);
        int length = (int) (duration > LONGEST_TONE ? LONGEST_TONE : duration);
        w.addNote(0, ToneMidiWriter.frequencyToNote(freq), 64, length);
        return w.toByteArray();
    }

    public int getState() {
        if (player == null) {
            return hasData ? SOUND_STOPPED : SOUND_UNINITIALIZED;
        }
        synchronized (soundLock) {
            int s = player.getState();
            if (s == Player.CLOSED) {
                return SOUND_UNINITIALIZED;
            }
            return s == Player.STARTED ? SOUND_PLAYING : SOUND_STOPPED;
        }
    }

    public void play(int loop) {
        loopCount = loop;
        if (loop < 0) {
            throw new IllegalArgumentException("loop: negative");
        }
        if (loop >= 255 || !hasData) {
            return;
        }
        synchronized (soundLock) {
            if (player != null) {
                if (playerListener.hasSoundListener() && player.getState() == Player.STARTED) {
                    playerListener.sendEventToListener(SOUND_STOPPED);
                }
                playerListener.rejectSoundListener();
                if (player.getState() != Player.CLOSED) {
                    player.removePlayerListener(playerListener);
                    player.close();
                }
            }
            try {
                player = Manager.createPlayer(new ByteArrayInputStream(soundData), contentType);
            } catch (Exception e) {
                throw new IllegalArgumentException(BAD_DATA);
            }
            if (playerListener.hasSoundListener()) {
                player.addPlayerListener(playerListener);
            }
            try {
                player.realize();
                playerListener.resetSoundListener();
                player.setLoopCount(loop == 0 ? Integer.MAX_VALUE : loop);
                Control c = player.getControl("VolumeControl");
                if (c instanceof VolumeControl) {
                    ((VolumeControl) c).setLevel(gain * 100 / 255);
                }
                makeCurrent(player);
                if (!silentTone) {
                    player.start();
                }
            } catch (Exception e) {
                throw new IllegalArgumentException(BAD_DATA);
            }
        }
    }

    public void stop() {
        if (player == null) {
            return;
        }
        synchronized (soundLock) {
            if (player.getState() != Player.CLOSED) {
                try {
                    player.stop();
                    clearCurrent(player);
                } catch (Exception e) {
                    // a player that cannot stop stays the current one
                }
            }
        }
    }

    public void resume() {
        if (player == null) {
            return;
        }
        synchronized (soundLock) {
            int s = player.getState();
            if (s == Player.CLOSED || s == Player.STARTED) {
                return;
            }
            try {
                if (format == FORMAT_TONE) {
                    // A tone starts again from its beginning, with a new player.
                    play(loopCount);
                } else {
                    makeCurrent(player);
                    if (!silentTone) {
                        player.start();
                    }
                }
            } catch (Exception e) {
                // resume reports nothing; the state tells
            }
        }
    }

    public void release() {
        gain = DEFAULT_GAIN;
        if (!hasData) {
            return;
        }
        hasData = false;
        synchronized (soundLock) {
            if (player == null) {
                if (playerListener.hasSoundListener()) {
                    playerListener.sendEventToListener(SOUND_UNINITIALIZED);
                }
                return;
            }
            try {
                if (player.getState() != Player.CLOSED) {
                    player.removePlayerListener(playerListener);
                    playerListener.rejectSoundListener();
                    player.stop();
                    player.close();
                }
                playerListener.sendEventToListener(SOUND_UNINITIALIZED);
                clearCurrent(player);
            } catch (Exception e) {
                // release never fails; what is left is closed by the next Sound that plays
            }
        }
    }

    public void setGain(int gain) {
        this.gain = gain < 0 ? 0 : gain > 255 ? 255 : gain;
    }

    public int getGain() {
        return gain;
    }

    public void setSoundListener(SoundListener listener) {
        playerListener.setSoundListener(this, listener);
        synchronized (soundLock) {
            if (player != null && player.getState() != Player.CLOSED) {
                // A player made before the listener was set reports to it from now on.
                player.removePlayerListener(playerListener);
                player.addPlayerListener(playerListener);
            }
        }
    }

    public static int getConcurrentSoundCount(int type) {
        if (type != FORMAT_TONE && type != FORMAT_WAV) {
            throw new IllegalArgumentException("unsupported type.");
        }
        return 1;
    }

    public static int[] getSupportedFormats() {
        return supportedFormats;
    }

    /**
     * Makes p the player that sounds, stopping and closing the one before (under soundLock). A
     * WAV Sound resumed after it played to its end is still the current one: it is kept.
     */
    private static void makeCurrent(Player p) {
        if (currentPlayer != null && currentPlayer != p) {
            try {
                if (currentPlayer.getState() == Player.STARTED) {
                    currentPlayer.stop();
                }
                if (currentPlayer.getState() != Player.CLOSED) {
                    currentPlayer.close();
                }
            } catch (MediaException e) {
                // the clean-up ends here; the new player sounds regardless
            }
        }
        currentPlayer = p;
    }

    /** Forgets p as the player that sounds, when it is (under soundLock). */
    private static void clearCurrent(Player p) {
        if (currentPlayer == p) {
            currentPlayer = null;
        }
    }
}
