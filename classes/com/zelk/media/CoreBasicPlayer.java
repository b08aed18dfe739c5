/*
 * The Player every Manager.createPlayer returns: the five public states with their checks and
 * messages, listeners and events, loop count, media time, duration, time base, controls and
 * metadata, over its implementation object. It is also its own first listener (for looping)
 * and the event listener of its implementation.
 */
package com.zelk.media;

import com.zelk.ams.MIDletMap;
import java.io.InputStream;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.media.Control;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.TimeBase;
import javax.microedition.media.protocol.DataSource;

public final class CoreBasicPlayer implements Player, PlayerListener, ImplEventListener, MetadataCollector {
    /** Short control name of each control-mask bit. */
    public static final String[] controlNames = {
        "MetaDataControl", "MIDIControl", "PitchControl", "RateControl", "TempoControl",
        "StopTimeControl", "ToneControl", "FramePositioningControl", "VideoControl", "GUIControl",
        "VolumeControl", "RecordControl", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    };
    static final String CONTROL_PACKAGE = "javax.microedition.media.control.";

    final PlayerBase implementation;
    int controlMask;
    Control[] controls;
    int state = UNREALIZED;
    int loopCount = 1;
    int loopsDone;
    int volumeLevel = -1;
    boolean muted;
    boolean atEnd;
    final Vector listeners = new Vector(5);
    Hashtable metadata;
    final TimeBase timeBase = new SystemTimeBase();
    PlayerClock clock;
    final MIDletMap midletMap;

    /** A player of type with its control mask; the kind is not kept. */
    CoreBasicPlayer(String type, int kind, int mask) {
        midletMap = MIDletMap.currentMidletMap();
        controlMask = mask;
        implementation = PlayerFactory.createImplementation(type);
        implementation.setListener(this);
        listeners.addElement(this);
    }

    /** A player over a given implementation (tests drive recording implementations). */
    CoreBasicPlayer(PlayerBase impl, int mask) {
        midletMap = MIDletMap.currentMidletMap();
        controlMask = mask;
        implementation = impl;
        implementation.setListener(this);
        listeners.addElement(this);
    }

    /** The implementation (controls and tests). */
    public PlayerBase implementation() {
        return implementation;
    }

    /** Attaches content read from stream of length bytes (-1 unknown). */
    public void attachStream(InputStream stream, int length) throws MediaFailure {
        if (stream == null) {
            throw new MediaFailure("stream: null");
        }
        MediaSource s = PlayerFactory.createSource(implementation.contentType);
        if (s == null) {
            throw new MediaFailure("type: unsupported");
        }
        try {
            s.setStream(stream, implementation.contentType, length);
        } catch (java.io.IOException e) {
            throw new MediaFailure(e.getMessage());
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
        implementation.setSource(s);
    }

    /** Attaches content read from an application's DataSource. */
    public void attachDataSource(DataSource ds) throws MediaFailure {
        if (ds == null) {
            throw new MediaFailure("source: null");
        }
        String type = ds.getContentType();
        MediaSource s = PlayerFactory.createSource(type);
        if (s == null) {
            throw new MediaFailure("type: unsupported");
        }
        s.setReader(new DataSourceStreamReader(ds), type);
        implementation.setSource(s);
    }

    public int getState() {
        return state;
    }

    /** Refuses CLOSED, and UNREALIZED unless allowed. */
    void checkState(boolean unrealizedAllowed) {
        if (state == Player.CLOSED) {
            throw new IllegalStateException("CLOSED");
        }
        if (state == UNREALIZED && !unrealizedAllowed) {
            throw new IllegalStateException("UNREALIZED");
        }
    }

    /** Refuses a player below PREFETCHED. */
    void checkPrefetched() {
        if (state < PREFETCHED) {
            throw new IllegalStateException("not PREFETCHED");
        }
    }

    public synchronized void realize() throws MediaException {
        checkState(true);
        if (state == UNREALIZED) {
            try {
                realizeInternal();
            } catch (MediaFailure f) {
                failAndClose("cannot realize player", f);
            }
            state = REALIZED;
        }
    }

    /** The realize steps (also run again when a ToneControl changes the sequence). */
    void realizeInternal() throws MediaFailure {
        implementation.prepare(this);
        implementation.parseSource();
        implementation.open();
        implementation.collectMetaData(this);
        controlMask |= implementation.extraControls();
    }

    public synchronized void prefetch() throws MediaException {
        checkState(true);
        if (state == UNREALIZED) {
            realize();
        }
        if (state == REALIZED) {
            try {
                implementation.prefetch();
                if (volumeLevel == -1) {
                    volumeLevel = implementation.getVolume();
                }
                state = PREFETCHED;
            } catch (MediaFailure f) {
                postEvent(ERROR, "cannot prefetch player");
                throw new MediaException(f.messageOr("cannot prefetch player"));
            }
        }
    }

    public synchronized void start() throws MediaException {
        checkState(true);
        if (state < PREFETCHED) {
            prefetch();
        }
        if (state == PREFETCHED) {
            try {
                startInternal(true);
            } catch (MediaFailure f) {
                failAndClose("cannot start player", f);
            }
        }
    }

    public synchronized void stop() throws MediaException {
        checkState(true);
        if (state == Player.STARTED) {
            try {
                stopInternal(true);
            } catch (MediaFailure f) {
                failAndClose("cannot stop player", f);
            }
        }
    }

    public synchronized void deallocate() {
        checkState(true);
        try {
            if (state == Player.STARTED) {
                stopInternal(true);
            }
            if (state == PREFETCHED) {
                implementation.unprefetch();
                state = REALIZED;
            }
        } catch (MediaFailure f) {
            try {
                failAndClose("cannot deallocate player", null);
            } catch (MediaException e) {
                // deallocate reports failures by the error event only
            }
        }
    }

    public synchronized void close() {
        if (state != Player.CLOSED) {
            try {
                releaseAll();
            } catch (MediaFailure f) {
                // closing goes on
            }
            state = Player.CLOSED;
            postEvent(PlayerListener.CLOSED, null);
        }
    }

    public synchronized void setLoopCount(int count) {
        checkState(true);
        if (state == Player.STARTED) {
            throw new IllegalStateException("STARTED");
        }
        if (count == 0 || count < -1) {
            throw new IllegalArgumentException("invalid loop count (" + count + ")");
        }
        loopCount = count;
        loopsDone = 0;
    }

    public synchronized long setMediaTime(long now) throws MediaException {
        checkState(false);
        if (implementation.cannotSeek()) {
            throw new MediaException("Cannot set time for this media type");
        }
        long d;
        try {
            d = getDurationInternal();
        } catch (MediaFailure f) {
            d = -1;
        }
        long t = now < 0 ? 0 : now;
        if (t > 0 && (state == PREFETCHED || state == Player.STARTED) && d == -1) {
            throw new MediaException("cannot set media time, duration not available");
        }
        if (state < PREFETCHED && d == -1) {
            d = Integer.MAX_VALUE;
        }
        if (t > 0 && t > d) {
            t = d;
        }
        try {
            return setMediaTimeInternal(t);
        } catch (MediaFailure f) {
            failAndClose("cannot set media time", f);
            return -1;
        }
    }

    public long getMediaTime() {
        checkState(true);
        try {
            return getMediaTimeInternal();
        } catch (MediaFailure f) {
            return TIME_UNKNOWN;
        }
    }

    public long getDuration() {
        checkState(true);
        try {
            return getDurationInternal();
        } catch (MediaFailure f) {
            return TIME_UNKNOWN;
        }
    }

    public String getContentType() {
        checkState(false);
        return implementation.contentType;
    }

    public TimeBase getTimeBase() {
        checkState(false);
        return timeBase;
    }

    public void setTimeBase(TimeBase tb) throws MediaException {
        checkState(false);
        if (state == Player.STARTED) {
            throw new IllegalStateException("STARTED");
        }
        if (tb != null && tb != timeBase) {
            throw new MediaException("Setting of TimeBase not supported");
        }
    }

    public void addPlayerListener(PlayerListener l) {
        checkState(true);
        if (l != null) {
            synchronized (listeners) {
                listeners.addElement(l);
            }
        }
    }

    public void removePlayerListener(PlayerListener l) {
        checkState(true);
        if (l != null) {
            synchronized (listeners) {
                listeners.removeElement(l);
            }
        }
    }

    public Control getControl(String name) {
        checkState(false);
        if (name == null) {
            throw new IllegalArgumentException("invalid null control name");
        }
        if (name.indexOf('.') < 0) {
            name = CONTROL_PACKAGE + name;
        }
        return lookupControl(name);
    }

    public Control[] getControls() {
        checkState(false);
        Vector v = new Vector();
        for (int bit = 0; bit < controlNames.length; bit++) {
            if ((controlMask & (1 << bit)) != 0) {
                Control c = lookupControl(controlNames[bit]);
                if (c != null && !v.contains(c)) {
                    v.addElement(c);
                }
            }
        }
        Control[] out = new Control[v.size()];
        v.copyInto(out);
        return out;
    }

    /** The control of a full or short name, made once per bit. */
    synchronized Control lookupControl(String name) {
        if (controlMask == 0) {
            return null;
        }
        if (name.startsWith(CONTROL_PACKAGE)) {
            name = name.substring(CONTROL_PACKAGE.length());
        }
        int bit = -1;
        for (int i = 0; i < controlNames.length; i++) {
            if (controlNames[i].length() > 0 && controlNames[i].equals(name)) {
                bit = i;
                break;
            }
        }
        if (bit < 0) {
            return null;
        }
        if (controls == null) {
            controls = new Control[26];
        }
        if (controls[bit] == null && (controlMask & (1 << bit)) != 0) {
            switch (bit) {
                case 6:
                    controls[bit] = new ToneControlImpl(this);
                    break;
                case 5:
                    controls[bit] = new StopTimeControlImpl(this);
                    break;
                case 3:
                    controls[bit] = new RateControlImpl(this);
                    break;
                case 1:
                case 2:
                case 4:
                    controls[bit] = new MidiControlImpl(this);
                    break;
                case 0:
                    controls[bit] = new MetaDataControlImpl(this);
                    break;
                case 10:
                    controls[bit] = new VolumeControlImpl(this);
                    break;
                default:
                    break;
            }
        }
        return controls[bit];
    }

    /** Restarts the media while loops are left (the player is its own first listener). */
    public void playerUpdate(Player player, String event, Object data) {
        if (event != END_OF_MEDIA) {
            return;
        }
        synchronized (this) {
            try {
                implementation.collectMetaData(this);
            } catch (MediaFailure f) {
                // metadata is optional
            }
            loopsDone++;
            try {
                if (state == Player.STARTED) {
                    stopInternal(false);
                    if (loopsDone < loopCount || loopCount == -1) {
                        // A player that cannot seek (WAV) starts over from its beginning by
                        // itself; asking it for time 0 would fail and end the loops.
                        if (!implementation.cannotSeek()) {
                            setMediaTimeInternal(0);
                        }
                        startInternal(true);
                    }
                }
            } catch (MediaFailure f) {
                // the loop ends without an error
            }
        }
    }

    public void implEvent(PlayerBase source, int kind, Object data) {
        switch (kind) {
            case 0:
                postEvent(ERROR, "Device error in " + implementation.toString());
                break;
            case 3:
                atEnd = true;
                postEvent(END_OF_MEDIA, new Long(getMediaTimeSafe()));
                break;
            case 4:
                postEvent(DEVICE_UNAVAILABLE, implementation.toString());
                break;
            case 5:
                postEvent(DEVICE_AVAILABLE, implementation.toString());
                break;
            case 9:
                postEvent(VOLUME_CHANGED, controls == null ? null : controls[10]);
                break;
            case 10:
                postEvent(RECORD_ERROR, this);
                break;
            case 11:
                if (data instanceof Object[]) {
                    Object[] a = (Object[]) data;
                    if (a.length >= 2 && a[0] instanceof String) {
                        postEvent((String) a[0], a[1]);
                    }
                }
                break;
            default:
                break;
        }
    }

    /** The media time without state checks; -1 on failure. */
    private long getMediaTimeSafe() {
        try {
            return getMediaTimeInternal();
        } catch (MediaFailure f) {
            return TIME_UNKNOWN;
        }
    }

    /** Queues event for every listener, in order, on the dispatcher thread. */
    void postEvent(String event, Object data) {
        synchronized (listeners) {
            PlayerEventDispatcher d = PlayerEventDispatcher.getInstance();
            for (int i = 0; i < listeners.size(); i++) {
                d.dispatch(this, listeners.elementAt(i), event, data, midletMap);
            }
        }
    }

    /** Starts the implementation; a player without content ends at once. */
    void startInternal(boolean notify) throws MediaFailure {
        if (!implementation.hasSource()) {
            if (notify) {
                postEvent(PlayerListener.STARTED, new Long(0));
            }
            atEnd = true;
            postEvent(END_OF_MEDIA, new Long(0));
            return;
        }
        long t;
        if (atEnd && implementation.cannotSeek()) {
            // Its start rewinds it: it plays again from time 0.
            atEnd = false;
            t = 0;
        } else {
            if (atEnd) {
                setMediaTimeInternal(0);
            }
            t = getMediaTimeInternal();
        }
        synchronized (listeners) {
            implementation.start();
            state = Player.STARTED;
            if (notify) {
                postEvent(PlayerListener.STARTED, new Long(t));
            }
        }
    }

    /** Pauses the implementation, keeping its position. */
    void stopInternal(boolean notify) throws MediaFailure {
        implementation.pause();
        state = PREFETCHED;
        long t = getMediaTimeInternal();
        if (notify) {
            postEvent(PlayerListener.STOPPED, new Long(t));
        }
    }

    long setMediaTimeInternal(long us) throws MediaFailure {
        atEnd = false;
        long ms = us / 1000;
        int r = implementation.setMediaTime(ms > Integer.MAX_VALUE ? Integer.MAX_VALUE : (int) ms);
        return r >= 0 ? (long) r * 1000 : -1;
    }

    long getMediaTimeInternal() throws MediaFailure {
        int r = implementation.getMediaTime();
        return r >= 0 ? (long) r * 1000 : -1;
    }

    long getDurationInternal() throws MediaFailure {
        int r = implementation.getDuration();
        return r >= 0 ? (long) r * 1000 : -1;
    }

    /** Gives everything back. */
    void releaseAll() throws MediaFailure {
        removePlayerListenerQuiet(this);
        implementation.stop();
        implementation.release();
        implementation.unrealize();
        implementation.releaseSource();
    }

    private void removePlayerListenerQuiet(PlayerListener l) {
        synchronized (listeners) {
            listeners.removeElement(l);
        }
    }

    /** Closes after a failure: "error" with message, then the failure's MediaException. */
    void failAndClose(String message, MediaFailure failure) throws MediaException {
        try {
            releaseAll();
        } catch (MediaFailure f) {
            // closing goes on
        }
        state = Player.CLOSED;
        postEvent(ERROR, message);
        if (failure != null) {
            throw new MediaException(failure.messageOr(message));
        }
    }

    /** Stores one metadata pair. */
    public synchronized void putMetaData(String key, String value) {
        if (metadata == null) {
            metadata = new Hashtable(4);
        }
        metadata.put(key, value);
    }

    public void addMetaDataItem(MetadataItem item) {
        String key = item.keyName();
        if (key != null && item.value != null) {
            putMetaData(key, item.value);
        }
    }

    /** The stop time was reached: stop and report "stoppedAtTime". */
    void stopTimeActioned() {
        long mt = getMediaTime();
        long t0 = System.currentTimeMillis();
        System.out.println("BEGIN: CoreBasicPlayer : stopTimeActioned state=" + state + " mt=" + mt);
        PlayerClock c = clock;
        if (c != null) {
            c.cancel();
        }
        clock = null;
        synchronized (this) {
            checkState(true);
            if (state == Player.STARTED) {
                try {
                    stopInternal(false);
                } catch (MediaFailure f) {
                    try {
                        failAndClose("cannot stop player", f);
                    } catch (MediaException e) {
                        // reported by the error event
                    }
                }
            }
        }
        long deltaS = System.currentTimeMillis() - t0;
        if (deltaS >= 1000) {
            System.out.println("WARNING: stopTimeControl [1]");
        }
        long deltaM = getMediaTimeSafe() - mt;
        System.out.println("deltaS=" + deltaS + " deltaM=" + deltaM);
        if (deltaM >= 1000000) {
            System.out.println("WARNING: stopTimeControl [2]");
        }
        postEvent(STOPPED_AT_TIME, new Long(mt + deltaM));
    }
}
