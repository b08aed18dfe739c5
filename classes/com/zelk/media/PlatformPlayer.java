/*
 * A player implementation that plays through a native player of the media engine. A feeder
 * thread reads the content from the source and hands it to the native player chunk by chunk;
 * at the end of the data it waits for the device to play what it was given and reports the
 * end of media.
 */
package com.zelk.media;

import java.io.IOException;

class PlatformPlayer extends PlayerBase implements Runnable {
    static final int CMD_REWIND = 1;
    static final int CMD_CLOSE = 2;
    static final int CMD_START = 3;
    static final int CMD_PAUSE = 4;
    static final int CMD_STOP = 5;
    static final int CMD_DURATION = 6;
    static final int CMD_GET_TIME = 7;
    static final int CMD_SET_TIME = 8;
    static final int CMD_GET_VOLUME = 9;
    static final int CMD_SET_VOLUME = 10;
    static final int CMD_DRAIN = 12;
    static final int CMD_DATA_LENGTH = 14;
    static final int CMD_UNPREFETCH = 15;
    static final int CMD_EXTRA_CONTROLS = 17;
    static final int CMD_METADATA = 18;
    static final int PARAM_CAPABILITIES = 204;
    static final int PARAM_FIRST_CHUNK = 205;
    /** A buffer this large or more is not allocated up front. */
    static final int HUGE = 715827882;

    final Object lock = new Object();
    final NativePlayerPeer peer;
    boolean sourceRead;
    final int nativeType;
    Thread feeder;
    boolean quit;
    boolean feeding;
    boolean playing;

    /** A player of native type. */
    PlatformPlayer(int nativeType) {
        this.nativeType = nativeType;
        peer = new NativePlayerPeer(nativeType, this, 0);
        capabilities = peer.getParameter(PARAM_CAPABILITIES);
    }

    /** The PCM format word of the source (channels | bits << 4 | rate << 12); 0 for others. */
    int pcmFormat() throws MediaFailure {
        return 0;
    }

    void beforeReset() throws MediaFailure {
        command(CMD_REWIND, 0, 0, 0, true);
    }

    boolean isReady() throws MediaFailure {
        int r = peer.create(creationArgument, data, dataCount);
        if (r == 0) {
            dataCount = 0;
            return true;
        }
        if (r == -1) {
            return false;
        }
        throw new MediaFailure("cannot make the native player");
    }

    void doPrefetch() throws MediaFailure {
        if (peer.prepare(pcmFormat(), data, dataCount) != 0) {
            throw new MediaFailure("cannot open the audio output");
        }
        dataCount = 0;
    }

    void doRelease() throws MediaFailure {
        releaseSequence();
    }

    void doUnrealize() throws MediaFailure {
        releaseSequence();
    }

    boolean doUnprefetch() throws MediaFailure {
        return command(CMD_UNPREFETCH, 0, 0, 0, true) == 0;
    }

    /** Reads up to len content bytes into b; WAV players read the sample data. */
    int readSource(byte[] b, int off, int len) throws IOException {
        return source.read(b, off, len);
    }

    void doOpen() throws MediaFailure {
        if (source == null) {
            return;
        }
        // Reading the metadata at realize leaves the source at its end: always start from the
        // first content byte (a WAV source from its first sample).
        rewindSource();
        synchronized (lock) {
            if (feeder != null) {
                throw new MediaFailure("feeder running");
            }
            quit = false;
            feeding = false;
            int size = peer.getParameter(PARAM_FIRST_CHUNK);
            if (size <= 0) {
                size = source.preferredChunk();
            }
            int len;
            if (size < HUGE) {
                len = size;
            } else if (source.getLength() > 0) {
                len = source.getLength() + 1;
            } else {
                len = 10240;
            }
            data = new byte[len];
            dataCount = 0;
            feeding = true;
            fill(size);
            if (dataCount == -1) {
                throw new MediaFailure("no content");
            }
            feeding = false;
            feeder = new Thread(this);
            try {
                feeder.start();
            } catch (RuntimeException e) {
                feeder = null;
                throw e;
            }
        }
    }

    /** Fills the buffer up to max bytes; dataCount is the count, or -1 when there was none. */
    void fill(int max) throws MediaFailure {
        sourceRead = true;
        int n = 0;
        int r;
        try {
            do {
                if (n == data.length) {
                    long grown = (long) n * 3 / 2;
                    if (grown > Integer.MAX_VALUE - 8) {
                        throw new MediaFailure("content too large");
                    }
                    byte[] b = new byte[(int) grown];
                    System.arraycopy(data, 0, b, 0, n);
                    data = b;
                }
                r = readSource(data, n, data.length - n);
                if (r > 0) {
                    n += r;
                }
            } while (!quit && feeding && r > 0 && n < max);
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
        dataCount = n > 0 ? n : -1;
    }

    void startFeeding() {
        synchronized (lock) {
            feeding = true;
            lock.notify();
        }
        try {
            Thread.sleep(75);
        } catch (InterruptedException e) {
            // start anyway
        }
    }

    void stopFeeding() {
        synchronized (lock) {
            feeding = false;
            lock.notify();
        }
    }

    void doStart() throws MediaFailure {
        if (nativeType == 3) {
            rewindForStart();
            // The PCM output starts over too: its position counts from 0 again and nothing
            // from the last run stays held.
            command(CMD_REWIND, 0, 0, 0, false);
        }
        startFeeding();
        command(CMD_START, 0, 0, 0, true);
        setPlaying(true);
    }

    /** Rewinds the source before a WAV start. */
    void rewindForStart() throws MediaFailure {
        try {
            rewindSource();
        } catch (MediaFailure f) {
            throw f;
        }
        dataCount = 0;
    }

    void doResume() throws MediaFailure {
        startFeeding();
        command(CMD_START, 0, 0, 0, true);
        setPlaying(true);
    }

    void doPause() throws MediaFailure {
        stopFeeding();
        setPlaying(false);
        command(CMD_PAUSE, 0, 0, 0, true);
    }

    void doStop() throws MediaFailure {
        stopFeeding();
        setPlaying(false);
        command(CMD_STOP, 0, 0, 0, true);
    }

    private void setPlaying(boolean p) {
        synchronized (lock) {
            playing = p;
            lock.notify();
        }
    }

    /** Stops feeding, closes the native player and waits for the feeder to end. */
    void releaseSequence() throws MediaFailure {
        stopFeeding();
        setPlaying(false);
        MediaFailure failed = null;
        try {
            command(CMD_CLOSE, 0, 0, 0, true);
        } catch (MediaFailure f) {
            failed = f;
        }
        shutdownFeeder();
        if (failed != null) {
            throw failed;
        }
    }

    /** Ends the feeder thread and, unless called on it, waits until it has gone. */
    void shutdownFeeder() {
        synchronized (lock) {
            quit = true;
            lock.notifyAll();
            if (Thread.currentThread() == feeder) {
                return;
            }
            while (feeder != null) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    // keep waiting for the feeder
                }
            }
        }
    }

    public void run() {
        try {
            feed();
        } catch (Throwable t) {
            // a format error of the source ends the feeder; release still finishes below
        } finally {
            synchronized (lock) {
                feeder = null;
                lock.notifyAll();
            }
        }
    }

    /** The feeder loop. */
    private void feed() throws MediaFailure {
        while (true) {
            synchronized (lock) {
                while (!feeding && !quit && !playing) {
                    try {
                        lock.wait();
                    } catch (InterruptedException e) {
                        // check the flags again
                    }
                }
                if (quit) {
                    return;
                }
                if (!feeding && !playing) {
                    continue;
                }
            }
            if (dataCount == 0) {
                try {
                    fillChunk(data.length / 3);
                } catch (MediaFailure f) {
                    synchronized (lock) {
                        feeding = false;
                        playing = false;
                    }
                    peer.write(null, 0, -1);
                    continue;
                }
            }
            if (dataCount == -1) {
                peer.write(null, 0, 1);
                synchronized (lock) {
                    feeding = false;
                }
                if (playing) {
                    try {
                        int status = command(CMD_DRAIN, 0, 0, 0, false);
                        if (status != -2 && playing) {
                            int t = command(CMD_GET_TIME, 0, 0, 0, false);
                            // Cleared before the end is reported: the report may start the
                            // player again (a loop, or a listener), which sets it anew.
                            setPlaying(false);
                            event(3, new Integer(t));
                        }
                    } catch (MediaFailure f) {
                        // the end is not reported
                    }
                    synchronized (lock) {
                        if (!feeding) {
                            playing = false;
                        }
                    }
                }
                continue;
            }
            if (quit) {
                return;
            }
            peer.write(data, dataCount, 0);
            dataCount = 0;
        }
    }

    /** Fills one chunk: at least max bytes unless the data ends; IOException becomes a failure. */
    private void fillChunk(int max) throws MediaFailure {
        sourceRead = true;
        int n = 0;
        int r;
        try {
            do {
                r = readSource(data, n, data.length - n);
                if (r > 0) {
                    n += r;
                }
            } while (!quit && r > 0 && n < max && n < data.length);
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        }
        dataCount = n > 0 ? n : -1;
    }

    int getDurationMs() throws MediaFailure {
        if (innerState < READY) {
            return -1;
        }
        return command(CMD_DURATION, 0, 0, 0, false);
    }

    int seekMs(int t) throws MediaFailure {
        command(CMD_SET_TIME, t, 0, 0, true);
        return t;
    }

    int getMediaTimeMs() throws MediaFailure {
        return command(CMD_GET_TIME, 0, 0, 0, false);
    }

    int setVolumeLevel(int v) throws MediaFailure {
        return command(CMD_SET_VOLUME, v, 0, 0, true);
    }

    int getVolumeLevel() throws MediaFailure {
        return command(CMD_GET_VOLUME, 0, 0, 0, true);
    }

    int command(int command, int a, int b, int c, boolean failOnError) throws MediaFailure {
        int r = peer.command(command, a, b, c, null);
        if (failOnError && r == -1) {
            throw new MediaFailure("player command " + command + " failed");
        }
        return r;
    }

    /** A command with an object argument; 0 on failure. */
    int command(int command, int a, int b, int c, Object d) {
        return peer.command(command, a, b, c, d);
    }

    void collectMetaData(CoreBasicPlayer p) throws MediaFailure {
        Object[] holder = new Object[1];
        int n = command(CMD_METADATA, 0, 0, 0, holder);
        if (n > 0 && holder[0] instanceof Object[]) {
            Object[] pairs = (Object[]) holder[0];
            for (int i = 0; i < n && 2 * i + 1 < pairs.length; i++) {
                if (pairs[2 * i] instanceof String && pairs[2 * i + 1] instanceof String) {
                    p.putMetaData((String) pairs[2 * i], (String) pairs[2 * i + 1]);
                }
            }
        }
    }

    int extraControls() {
        int r = command(CMD_EXTRA_CONTROLS, 0, 0, 0, (Object) null);
        return r == -1 || r == -2 ? 0 : r;
    }

    void parseSource() throws MediaFailure {
        if (nativeType == 2) {
            super.parseSource();
        }
    }

    /** The native handle (tests). */
    public int nativeHandle() {
        synchronized (peer) {
            return peer.handle;
        }
    }
}
