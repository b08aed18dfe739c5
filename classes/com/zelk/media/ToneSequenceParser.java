/*
 * Tone sequences: the format checks and timing of the byte pairs, the walk of their events for
 * playing, and a sample-exact triangle-wave synthesizer rendering them as 11025 Hz mono 16-bit
 * PCM. Durations are summed in 64 bits and a sequence whose PCM would not fit a 32-bit length
 * (about 27 hours) is refused, so nested blocks cannot wrap a length.
 */
package com.zelk.media;

import java.io.IOException;
import java.util.Hashtable;
import java.util.Stack;

public class ToneSequenceParser extends ToneSequenceSource {
    static final int VERSION = -2;
    static final int TEMPO = -3;
    static final int RESOLUTION = -4;
    static final int BLOCK_START = -5;
    static final int BLOCK_END = -6;
    static final int PLAY_BLOCK = -7;
    static final int SET_VOLUME = -8;
    static final int REPEAT = -9;
    static final int SILENCE = -1;
    /** Samples per ms of the rendered PCM (11025 Hz, rounded as the player counts). */
    static final int SAMPLES_PER_MS = 11;
    /** Longest sequence whose 22050-byte-per-second PCM length fits an int. */
    static final long MAX_DURATION_MS = 97000000L;
    /** Largest tone sequence read from a stream. */
    static final int MAX_SEQUENCE = 1 << 20;

    /** Period of MIDI note n in 1/512 sample at 44100 Hz (44100 * 512 / f(n)). */
    static final int[] NOTE_PERIODS = {
        2761644, 2606709, 2460405, 2322314, 2191972, 2068946, 1952825, 1843221,
        1739769, 1642124, 1549958, 1462966, 1380822, 1303354, 1230203, 1161157,
        1095986, 1034473, 976413, 921611, 869885, 821062, 774979, 731483,
        690428, 651677, 615101, 580578, 547993, 517237, 488206, 460805,
        434942, 410531, 387490, 365741, 345214, 325839, 307551, 290289,
        273997, 258618, 244103, 230403, 217471, 205265, 193745, 182871,
        172607, 162919, 153775, 145145, 136998, 129309, 122052, 115201,
        108736, 102633, 96872, 91435, 86301, 81460, 76888, 72572,
        68499, 64655, 61026, 57601, 54368, 51315, 48436, 45718,
        43152, 40730, 38444, 36286, 34250, 32327, 30513, 28800,
        27184, 25658, 24218, 22859, 21576, 20365, 19222, 18143,
        17125, 16164, 15256, 14400, 13592, 12829, 12109, 11429,
        10788, 10182, 9611, 9072, 8562, 8082, 7628, 7200,
        6796, 6415, 6055, 5715, 5394, 5091, 4805, 4536,
        4281, 4041, 3814, 3600, 3398, 3207, 3027, 2857,
        2697, 2546, 2403, 2268, 2141, 2020, 1907, 1800,
    };

    int volume = 80;
    int bodyOffset;
    Stack returns = new Stack();
    Hashtable blocks = new Hashtable(16);
    int eventOffset;
    int renderedSamples;
    private byte[] seq;
    private int pos;
    private boolean validated;
    private int resolution = 64;
    private int tempoBpm = 120;
    // synthesizer state
    private boolean rising;
    private long level;
    private long step;
    private long amplitude;
    private int envelope;
    private int releaseAt;
    private int attackStep;
    private int decayStep;

    /** Fails with the range message when value lies outside lo..hi. */
    static void checkRange(String name, int value, int lo, int hi) {
        if (value < lo || value > hi) {
            fail("invalid " + name + " (" + value + ")");
        }
    }

    /** Fails when fewer than n bytes remain. */
    private void need(int n) {
        if (seq.length - pos < n) {
            fail("sequence truncated");
        }
    }

    /** The sequence bytes, read from the input once. */
    private byte[] bytes() throws IOException {
        if (seq != null) {
            return seq;
        }
        if (buffer == null) {
            rewind();
            java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream(64);
            byte[] piece = new byte[512];
            int n;
            while ((n = read(piece, 0, 512)) > 0) {
                out.write(piece, 0, n);
                if (out.size() > MAX_SEQUENCE) {
                    fail("sequence too long");
                }
            }
            return out.toByteArray();
        }
        return buffer;
    }

    /** Ticks to ms with the sequence's resolution and tempo, in 64 bits. */
    private long ticksToMs(long ticks) {
        return ticks * 240000L / ((long) resolution * tempoBpm);
    }

    /** Checks the whole sequence and times it and its blocks. */
    public void validate() throws IOException {
        seq = bytes();
        pos = 0;
        blocks = new Hashtable(16);
        returns = new Stack();
        long duration = 0;
        resolution = 64;
        tempoBpm = 120;
        need(2);
        if (seq[0] != VERSION) {
            fail("VERSION expected");
        }
        if (seq[1] != 1) {
            fail("invalid version number");
        }
        pos = 2;
        if (seq.length - pos >= 2 && seq[pos] == TEMPO) {
            checkRange("tempo modifier", seq[pos + 1], 5, 127);
            tempoBpm = seq[pos + 1] * 4;
            pos += 2;
        }
        if (seq.length - pos >= 2 && seq[pos] == RESOLUTION) {
            checkRange("resolution unit", seq[pos + 1], 1, 127);
            resolution = seq[pos + 1];
            pos += 2;
        }
        bodyOffset = pos;
        int multiplier = 1;
        ToneBlock open = null;
        int openId = -1;
        long openStart = 0;
        long cap = MAX_DURATION_MS * resolution * tempoBpm / 240000L + 1;
        while (seq.length - pos >= 2) {
            int c = seq[pos];
            int v = seq[pos + 1];
            pos += 2;
            checkRange("note/command", c, -9, 127);
            if (c >= SILENCE) {
                checkRange("duration", v, 1, 127);
                duration += (long) v * multiplier;
                multiplier = 1;
            } else if (c == REPEAT) {
                checkRange("repeat count", v, 2, 127);
                if (seq.length - pos < 2) {
                    fail("sequence end with repeat");
                }
                if (seq[pos] < SILENCE) {
                    fail("invalid repeat of non-note command");
                }
                multiplier = v;
            } else if (c == SET_VOLUME) {
                checkRange("volume", v, 0, 100);
            } else if (c == BLOCK_START) {
                if (open != null) {
                    fail("invalid nested block definition");
                }
                checkRange("block ID", v, 0, 127);
                if (blocks.get(new Integer(v)) != null) {
                    fail("invalid block redefinition");
                }
                open = new ToneBlock(pos, duration);
                openId = v;
                openStart = duration;
                blocks.put(new Integer(v), open);
            } else if (c == BLOCK_END) {
                if (open == null) {
                    fail("invalid block end not in block");
                }
                if (v != openId) {
                    fail("invalid block end of wrong block");
                }
                open.duration = duration - openStart;
                duration = openStart;
                open = null;
                openId = -1;
            } else if (c == PLAY_BLOCK) {
                ToneBlock b = (ToneBlock) blocks.get(new Integer(v));
                if (b == null || v == openId) {
                    fail("invalid block play request");
                }
                duration += b.duration;
            } else {
                fail("invalid command");
            }
            if (duration > cap) {
                fail("sequence too long");
            }
        }
        if (open != null) {
            fail("invalid block definition not ended");
        }
        ticksPerMinute = resolution * tempoBpm;
        java.util.Enumeration e = blocks.elements();
        while (e.hasMoreElements()) {
            ToneBlock b = (ToneBlock) e.nextElement();
            b.duration = ticksToMs(b.duration);
        }
        long ms = ticksToMs(duration);
        if (ms > MAX_DURATION_MS) {
            fail("sequence too long");
        }
        durationMs = (int) ms;
        validated = true;
    }

    /** Back to the first event. */
    public void restart() throws IOException {
        if (!validated) {
            validate();
        } else {
            returns = new Stack();
        }
        volume = 80;
        pos = bodyOffset;
        eventOffset = bodyOffset;
        renderedSamples = 0;
    }

    /** The next note or silence, or null at the end. */
    ToneEvent nextEvent() {
        int multiplier = 1;
        while (seq.length - pos >= 2) {
            eventOffset = pos;
            int c = seq[pos];
            int v = seq[pos + 1];
            pos += 2;
            if (c >= SILENCE) {
                long ms = (long) v * multiplier * 240000L / ((long) resolution * tempoBpm);
                return new ToneEvent(c, (int) ms, volume);
            } else if (c == REPEAT) {
                multiplier = v;
            } else if (c == SET_VOLUME) {
                volume = v;
            } else if (c == PLAY_BLOCK) {
                ToneBlock b = (ToneBlock) blocks.get(new Integer(v));
                if (b != null) {
                    returns.push(new Integer(pos));
                    pos = b.offset;
                }
            } else if (c == BLOCK_END) {
                if (!returns.isEmpty()) {
                    pos = ((Integer) returns.pop()).intValue();
                }
            } else if (c == BLOCK_START) {
                while (seq.length - pos >= 2 && seq[pos] != BLOCK_END) {
                    pos += 2;
                }
                pos += 2;
            }
        }
        return null;
    }

    /** Restarts and walks to the event containing ms; the start time of that event. */
    public int seekTime(int ms) throws IOException {
        restart();
        if (ms <= 0) {
            return 0;
        }
        long sum = 0;
        while (true) {
            int save = pos;
            int saveVolume = volume;
            Stack saveReturns = copyStack();
            ToneEvent e = nextEvent();
            if (e == null || sum + e.durationMs > ms) {
                pos = save;
                volume = saveVolume;
                returns = saveReturns;
                return (int) sum;
            }
            sum += e.durationMs;
        }
    }

    /** A copy of the return stack. */
    private Stack copyStack() {
        Stack s = new Stack();
        for (int i = 0; i < returns.size(); i++) {
            s.push(returns.elementAt(i));
        }
        return s;
    }

    /** Starts the synthesizer on event e from its current sample. */
    private void startNote(ToneEvent e) {
        int n = e.durationMs * SAMPLES_PER_MS;
        long v = e.volume;
        amplitude = ((v << 24) / 100) << 3;
        step = e.note < 0 ? 0 : (v << 40) / ((long) NOTE_PERIODS[e.note] * 100);
        level = 0;
        rising = true;
        envelope = 0;
        releaseAt = n * 3 / 4;
        attackStep = n == 0 ? 0 : 0x50000 / n;
        decayStep = n == 0 ? 0 : 0x20000 / n;
    }

    /** Renders event e from the current sample into b; the bytes written. */
    int render(ToneEvent e, byte[] b, int off, int len, boolean fresh) {
        int total = e.durationMs * SAMPLES_PER_MS;
        int count = (total - renderedSamples);
        if (count > len / 2) {
            count = len / 2;
        }
        if (count <= 0) {
            return 0;
        }
        boolean silent = e.note < 0 || e.volume == 0;
        if (fresh && !silent) {
            startNote(e);
        }
        for (int i = 0; i < count; i++) {
            int sample = 0;
            if (!silent) {
                int out = (int) (level >> 12);
                level += rising ? step : -step;
                while (level > amplitude || level < -amplitude) {
                    if (level > amplitude) {
                        level = 2 * amplitude - level;
                        rising = false;
                    } else {
                        level = -2 * amplitude - level;
                        rising = true;
                    }
                }
                int idx = renderedSamples + i;
                if (idx >= releaseAt) {
                    sample = (envelope * out) >> 15;
                    envelope -= decayStep;
                    if (envelope < 0) {
                        envelope = 0;
                    }
                } else if (envelope < 32768) {
                    sample = (envelope * out) >> 15;
                    envelope += attackStep;
                    if (envelope > 32768) {
                        envelope = 32768;
                    }
                } else {
                    sample = out;
                }
                if (sample > 32767) {
                    sample = 32767;
                } else if (sample < -32768) {
                    sample = -32768;
                }
            }
            b[off + 2 * i] = (byte) sample;
            b[off + 2 * i + 1] = (byte) (sample >> 8);
        }
        renderedSamples += count;
        return count * 2;
    }

    /** A synthetic WAV source playing this sequence's PCM. */
    public WavFileParser createWavSource() throws IOException {
        if (!validated) {
            validate();
        }
        WavFileParser w = new WavFileParser();
        w.setSynthetic(new TonePcmReader(this), 1, 11025, 16, durationMs);
        return w;
    }

    /** Makes this source the one-note sequence of note for durationMs (used by playTone). */
    public void setSingleTone(int note, int durationMs) {
        long ticks = ((long) ticksPerMinute * durationMs + 239999L) / 240000L;
        byte[] b;
        if (ticks <= 127) {
            b = new byte[] {VERSION, 1, (byte) note, (byte) ticks};
        } else {
            long count = ticks / 128 + 1;
            long d = ticks / count;
            b = new byte[] {VERSION, 1, REPEAT, (byte) count, (byte) note, (byte) d};
        }
        setBuffer(b, contentType);
        seq = null;
        validated = false;
        try {
            validate();
        } catch (IOException e) {
            // a buffer in memory cannot fail to read
        }
    }

    /** Takes a new sequence; it is validated again. */
    public void setBuffer(byte[] bytes, String type) {
        super.setBuffer(bytes, type);
        seq = null;
        validated = false;
    }

}
