/*
 * A player implementation for tests: every hook appends its name to a log and can be told to
 * fail; it also answers the MIDI calls, logging the short events it is sent.
 */
package com.zelk.media;

public final class RecordingPlayer extends PlayerBase implements MidiSupport {
    public final StringBuffer log = new StringBuffer();
    /** A hook name that throws MediaFailure ("" for none). */
    public String failing = "";
    public boolean ready;
    public boolean staysReady = true;
    public int durationMs = 1000;
    public int timeMs;
    public boolean seekable = true;

    public RecordingPlayer(String type) {
        contentType = type;
    }

    private void hook(String name) throws MediaFailure {
        if (log.length() > 0) {
            log.append(' ');
        }
        log.append(name);
        if (name.equals(failing)) {
            throw new MediaFailure("failed " + name);
        }
    }

    /** Takes and clears the log. */
    public String take() {
        String s = log.toString();
        log.setLength(0);
        return s;
    }

    public void setSeekable(boolean s) {
        capabilities = s ? 0 : 1;
    }

    /** Gives the player a source of its own type without content reading. */
    public void giveSource() throws MediaFailure {
        MediaSource s = new MediaSource();
        s.contentType = contentType;
        s.setBuffer(new byte[4], contentType);
        setSource(s);
        take();
    }

    public int state() {
        return innerState;
    }

    public void forceState(int s) {
        innerState = s;
    }

    public int cachedVolume() {
        return volume;
    }

    public int cachedTime() {
        return mediaTime;
    }

    void beforeReset() throws MediaFailure {
        hook("beforeReset");
    }

    boolean isReady() throws MediaFailure {
        hook("isReady");
        return ready;
    }

    void doPrefetch() throws MediaFailure {
        hook("doPrefetch");
    }

    void doRelease() throws MediaFailure {
        hook("doRelease");
    }

    boolean doUnprefetch() throws MediaFailure {
        hook("doUnprefetch");
        return staysReady;
    }

    void doOpen() throws MediaFailure {
        hook("doOpen");
    }

    void doUnrealize() throws MediaFailure {
        hook("doUnrealize");
    }

    void doStart() throws MediaFailure {
        hook("doStart");
    }

    void doResume() throws MediaFailure {
        hook("doResume");
    }

    void doPause() throws MediaFailure {
        hook("doPause");
    }

    void doStop() throws MediaFailure {
        hook("doStop");
    }

    int getDurationMs() throws MediaFailure {
        hook("getDurationMs");
        return durationMs;
    }

    int seekMs(int t) throws MediaFailure {
        hook("seekMs(" + t + ")");
        timeMs = t;
        return t;
    }

    int getMediaTimeMs() throws MediaFailure {
        hook("getMediaTimeMs");
        return timeMs;
    }

    int setVolumeLevel(int level) throws MediaFailure {
        hook("setVolumeLevel(" + level + ")");
        return level;
    }

    int getVolumeLevel() throws MediaFailure {
        hook("getVolumeLevel");
        return volume;
    }

    int command(int command, int a, int b, int c, boolean failOnError) throws MediaFailure {
        hook("command(" + command + ")");
        return 0;
    }

    void parseSource() throws MediaFailure {
        hook("parseSource");
    }

    // MIDI: the pitch, rate and tempo a player that cannot change them answers.

    public int setRate(int r) {
        return 100000;
    }

    public int getRate() {
        return 100000;
    }

    public int getMaxRate() {
        return 100000;
    }

    public int getMinRate() {
        return 100000;
    }

    public int setPitch(int p) {
        return 0;
    }

    public int getPitch() {
        return 0;
    }

    public int getMaxPitch() {
        return 0;
    }

    public int getMinPitch() {
        return 0;
    }

    public int setTempo(int t) {
        return 120000;
    }

    public int getTempo() {
        return 120000;
    }

    public int getChannelVolume(int channel) {
        return 0;
    }

    public void shortMidiEvent(int status, int data1, int data2) {
        if (log.length() > 0) {
            log.append(' ');
        }
        log.append("midi(" + Integer.toHexString(status) + "," + data1 + "," + data2 + ")");
    }

    public int longMidiEvent(byte[] data, int offset, int length) {
        return -1;
    }
}
