/*
 * The implementation object behind a player: a finer inner state machine (idle, opened,
 * ready, prefetched, playing, paused) over hooks that each kind of player fills in, cached
 * duration, media time and volume that survive while no native resource exists, and one event
 * path back to the owner. Times are milliseconds.
 */
package com.zelk.media;

import java.io.IOException;

public abstract class PlayerBase extends MediaComponent {
    static final int IDLE = 0;
    static final int OPENED = 1;
    static final int READY = 2;
    static final int PREFETCHED = 4;
    static final int PLAYING = 5;
    static final int PAUSED = 6;

    ImplEventListener listener;
    /** Passed to the native create calls; never changed. */
    int creationArgument = -1;
    MediaSource source;
    byte[] data;
    int dataCount;
    int duration = -1;
    int volume = 100;
    int mediaTime;
    int innerState;
    /** Bit 0: fed with PCM chunks, cannot seek. */
    int capabilities;

    public String toString() {
        return super.toString() + "[" + contentType + "]";
    }

    /** Attaches the content reader; its type must be this player's. */
    public synchronized void setSource(MediaSource s) throws MediaFailure {
        if (s == null || (contentType == null ? s.contentType != null : !contentType.equals(s.contentType))) {
            throw new MediaFailure("media type mismatch");
        }
        source = s;
        duration = -1;
        reset();
    }

    void beforeReset() throws MediaFailure {
    }

    boolean isReady() throws MediaFailure {
        return false;
    }

    abstract void doPrefetch() throws MediaFailure;

    abstract void doRelease() throws MediaFailure;

    abstract boolean doUnprefetch() throws MediaFailure;

    abstract void doOpen() throws MediaFailure;

    abstract void doUnrealize() throws MediaFailure;

    abstract void doStart() throws MediaFailure;

    abstract void doResume() throws MediaFailure;

    abstract void doPause() throws MediaFailure;

    abstract void doStop() throws MediaFailure;

    abstract int getDurationMs() throws MediaFailure;

    abstract int seekMs(int ms) throws MediaFailure;

    abstract int getMediaTimeMs() throws MediaFailure;

    abstract int setVolumeLevel(int level) throws MediaFailure;

    abstract int getVolumeLevel() throws MediaFailure;

    /** Stores the listener of every event. */
    public synchronized void setListener(ImplEventListener l) {
        listener = l;
    }

    /** A numbered back-end command; see the native-backed players. */
    abstract int command(int command, int a, int b, int c, boolean failOnError) throws MediaFailure;

    /** Reads the source's header and metadata at realize time. */
    void parseSource() throws MediaFailure {
        if (source instanceof MetadataSource) {
            MetadataSource m = (MetadataSource) source;
            try {
                m.prepare();
                while (m.nextItem()) {
                    // items go to the collector
                }
                m.finish();
            } catch (IOException e) {
                throw new MediaFailure(e.getMessage());
            } catch (IllegalArgumentException e) {
                throw new MediaFailure(e.getMessage());
            }
        }
    }

    /** Puts the back end's metadata into the player. */
    void collectMetaData(CoreBasicPlayer p) throws MediaFailure {
    }

    /** Moves the source back to its start. */
    void rewindSource() throws MediaFailure {
        try {
            source.seek(0);
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        }
    }

    /** Control-mask bits added at realize time. */
    int extraControls() {
        return 0;
    }

    /** Opens (idle only). */
    public void open() throws MediaFailure {
        if (innerState != IDLE) {
            return;
        }
        if (source != null) {
            data = source.contentBuffer();
            if (data != null) {
                dataCount = data.length;
            }
        }
        doOpen();
        innerState = OPENED;
        if (isReady()) {
            innerState = READY;
        }
    }

    /** Acquires playback resources. */
    public void prefetch() throws MediaFailure {
        if (innerState == IDLE) {
            open();
        }
        if (innerState != OPENED && innerState != READY) {
            return;
        }
        doPrefetch();
        innerState = PREFETCHED;
        volume = setVolumeLevel(volume);
        if (!cannotSeek() && source != null && mediaTime > 0) {
            int d = getDurationMs();
            if (d > 0 && mediaTime > d) {
                mediaTime = d;
            }
            mediaTime = seekMs(mediaTime);
        }
    }

    /** Starts or resumes playing. */
    public synchronized void start() throws MediaFailure {
        switch (innerState) {
            case IDLE:
            case OPENED:
            case READY:
                prefetch();
                doStart();
                innerState = PLAYING;
                break;
            case 3:
            case PREFETCHED:
                doStart();
                innerState = PLAYING;
                break;
            case PAUSED:
                doResume();
                innerState = PLAYING;
                break;
            default:
                break;
        }
    }

    /** Pauses a playing player. */
    public synchronized void pause() throws MediaFailure {
        if (innerState == PLAYING) {
            doPause();
            innerState = PAUSED;
        }
    }

    /** Stops a playing or paused player. */
    public synchronized void stop() throws MediaFailure {
        if (innerState == PLAYING || innerState == PAUSED) {
            doStop();
            innerState = PREFETCHED;
        }
    }

    /** Gives back everything acquired since opening. */
    public void release() throws MediaFailure {
        switch (innerState) {
            case READY:
                doRelease();
                innerState = IDLE;
                break;
            case PLAYING:
                stop();
                releasePrefetched();
                break;
            case 3:
            case PREFETCHED:
            case PAUSED:
                releasePrefetched();
                break;
            default:
                break;
        }
    }

    /** The release of a prefetched player. */
    private void releasePrefetched() throws MediaFailure {
        if (source != null) {
            mediaTime = getMediaTimeMs();
        }
        doUnprefetch();
        doRelease();
        innerState = IDLE;
    }

    /** Gives back playback resources only. */
    public void unprefetch() throws MediaFailure {
        switch (innerState) {
            case PLAYING:
            case PAUSED:
                stop();
                unprefetchPrefetched();
                break;
            case 3:
            case PREFETCHED:
                unprefetchPrefetched();
                break;
            default:
                break;
        }
    }

    private void unprefetchPrefetched() throws MediaFailure {
        if (source != null) {
            mediaTime = getMediaTimeMs();
        }
        if (doUnprefetch()) {
            innerState = READY;
        } else {
            release();
        }
    }

    /** Gives back everything, back to idle. */
    public void unrealize() throws MediaFailure {
        if (innerState == IDLE) {
            return;
        }
        if (innerState == OPENED) {
            doUnrealize();
        } else {
            release();
            doUnrealize();
        }
        if (data != null) {
            data = null;
            dataCount = 0;
        }
        innerState = IDLE;
    }

    /** Back to idle with the source rewound. */
    public synchronized void reset() throws MediaFailure {
        beforeReset();
        switch (innerState) {
            case OPENED:
                unrealize();
                break;
            case READY:
            case 3:
                release();
                break;
            case PREFETCHED:
                unrealize();
                release();
                break;
            case PLAYING:
            case PAUSED:
                stop();
                unrealize();
                release();
                break;
            default:
                break;
        }
        if (source != null) {
            try {
                source.rewind();
            } catch (IOException e) {
                throw new MediaFailure(e.getMessage());
            }
        }
        innerState = IDLE;
    }

    /** Closes the source and forgets its content. */
    public void releaseSource() {
        if (source != null) {
            source.close();
        }
        data = null;
        dataCount = 0;
        duration = -1;
    }

    /** Duration in ms, -1 unknown; 0 without a source. */
    public int getDuration() throws MediaFailure {
        if (source == null) {
            duration = 0;
        } else if (duration == -1) {
            duration = getDurationMs();
        }
        return duration;
    }

    /** Media time in ms. */
    public int getMediaTime() throws MediaFailure {
        if (innerState >= READY && source != null) {
            mediaTime = getMediaTimeMs();
        }
        return mediaTime;
    }

    /** Sets the media time; the time reached. */
    public synchronized int setMediaTime(int ms) throws MediaFailure {
        if (innerState < READY || source == null) {
            mediaTime = ms;
        } else {
            mediaTime = seekMs(ms);
        }
        return mediaTime;
    }

    /** Sets the volume; the level applied. */
    public synchronized int setVolume(int level) throws MediaFailure {
        if (innerState < READY) {
            volume = level;
        } else {
            volume = setVolumeLevel(level);
        }
        return volume;
    }

    /** The volume level. */
    public int getVolume() throws MediaFailure {
        if (innerState >= READY) {
            volume = getVolumeLevel();
        }
        return volume;
    }

    public boolean hasSource() {
        return source != null;
    }

    public boolean cannotSeek() {
        return (capabilities & 1) != 0;
    }

    /** Reports an event; end of media while playing or paused returns to prefetched. */
    public synchronized void event(int kind, Object eventData) {
        if (kind == 3 && (innerState == PLAYING || innerState == PAUSED)) {
            innerState = PREFETCHED;
        }
        if (listener != null) {
            listener.implEvent(this, kind, eventData);
        }
    }

    /** Reports an event with an int value. */
    public void event(int kind, int value) {
        event(kind, new Integer(value));
    }

    /** Prepares the source for realize: metadata goes to player, then the source is rewound. */
    public void prepare(CoreBasicPlayer player) throws MediaFailure {
        if (source instanceof MetadataSource) {
            MetadataSource m = (MetadataSource) source;
            m.setCollector(player);
            try {
                m.prepare();
            } catch (IOException e) {
                throw new MediaFailure(e.getMessage());
            } catch (IllegalArgumentException e) {
                throw new MediaFailure(e.getMessage());
            }
        }
        if (source != null) {
            rewindSource();
        }
    }

    /** The inner state (tests and the media shutdown). */
    public int innerState() {
        return innerState;
    }

    /** The source (tests). */
    public MediaSource source() {
        return source;
    }

    // MIDI bank queries: no implementation holds bank data, so MIDI players answer every one
    // of them with a failure (the control turns it into a MediaException).

    /** The bank and program of channel; no bank data here. */
    public int[] getProgram(int channel) throws MediaFailure {
        throw new MediaFailure("no MIDI bank data: the program of a channel is not known");
    }

    /** The programs of bank; no bank data here. */
    public int[] getProgramList(int bank) throws MediaFailure {
        throw new MediaFailure("no MIDI bank data: no program list");
    }

    /** The banks; no bank data here. */
    public int[] getBankList(boolean custom) throws MediaFailure {
        throw new MediaFailure("no MIDI bank data: no bank list");
    }

    /** A program's name; no bank data here. */
    public String getProgramName(int bank, int program) throws MediaFailure {
        throw new MediaFailure("no MIDI bank data: no program names");
    }

    /** A key's name; no bank data here. */
    public String getKeyName(int bank, int program, int key) throws MediaFailure {
        throw new MediaFailure("no MIDI bank data: no key names");
    }
}
