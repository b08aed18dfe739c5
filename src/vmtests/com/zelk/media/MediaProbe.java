/* Test access to the media package's internals. */
package com.zelk.media;

import javax.microedition.media.Player;

public final class MediaProbe {
    private MediaProbe() {
    }

    /** A player over a recording implementation. */
    public static Player playerOver(PlayerBase impl, int mask) {
        return new CoreBasicPlayer(impl, mask);
    }

    /** The implementation of a player made by the Manager. */
    public static PlayerBase implementationOf(Player p) {
        return ((CoreBasicPlayer) p).implementation;
    }

    /** The native handle of a native-backed implementation, 0 when none. */
    public static int handleOf(PlayerBase impl) {
        return impl instanceof PlatformPlayer ? ((PlatformPlayer) impl).nativeHandle() : 0;
    }

    /** Renders a tone sequence's PCM: the synthetic WAV source of the bytes. */
    public static WavFileParser toneWav(byte[] seq) throws java.io.IOException {
        ToneSequenceParser p = (ToneSequenceParser) PlayerFactory.createSource("audio/x-tone-seq");
        p.setBuffer(seq, "audio/x-tone-seq");
        return p.createWavSource();
    }

    /** A validated tone sequence source. */
    public static ToneSequenceParser toneSource(byte[] seq) throws java.io.IOException {
        ToneSequenceParser p = (ToneSequenceParser) PlayerFactory.createSource("audio/x-tone-seq");
        p.setBuffer(seq, "audio/x-tone-seq");
        p.validate();
        return p;
    }

    /** The single-tone sequence bytes for note and duration. */
    public static byte[] singleTone(int note, int ms) {
        ToneSequenceParser p = (ToneSequenceParser) PlayerFactory.createSource("audio/x-tone-seq");
        p.setSingleTone(note, ms);
        return p.contentBuffer();
    }

    public static int notePeriod(int n) {
        return ToneSequenceParser.NOTE_PERIODS[n];
    }

    /** Delivers an upcall as the broker would. */
    public static void upcall(int handle, Object payload) {
        new MediaUpcallHandler().handleEvent(301, handle, payload, 0);
    }

    /** The player registered for a native handle. */
    public static Object playerOfHandle(int handle) {
        return ContentTypeRegistry.playerOf(handle);
    }

    /** Registers impl as a handle's player (tests of the event path). */
    public static void registerFake(int handle, PlayerBase impl) throws MediaFailure {
        ContentTypeRegistry.handles.put(new Integer(handle), impl);
    }

    public static void unregister(int handle) {
        ContentTypeRegistry.unregisterHandle(handle);
    }

    /** Whether the dispatcher thread runs. */
    public static boolean dispatcherRunning() {
        return PlayerEventDispatcher.getInstance().running();
    }

    /** The buffer length a player's feeder holds. */
    public static int bufferLength(PlayerBase impl) {
        return impl.data == null ? -1 : impl.data.length;
    }

    /** The loop count a player made by the Manager was given. */
    public static int loopCountOf(Player p) {
        return ((CoreBasicPlayer) p).loopCount;
    }
}
