"""The WTK's Audiodemo suite end to end, as a new user would run it: installed from its
descriptor by the real executable, then its Audio Player MIDlet runs headless from input
scripts (one process per entry, and one run that goes back to the list and plays a second
entry) while the audio engine writes everything it plays into a WAV file; its Bouncing Ball
MIDlet runs with its MIDI background, and its screen is read back by the script. The
descriptor is the suite's own except that its [http] entry points at a loopback server started
here. The recordings are cut into sounds at their silences and checked: durations within a
stated tolerance, the pitch of tones by a Goertzel search, and the WAV entries against the
suite's own file.
Usage: audiodemo_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER MEDIA_FOLDER"""
import http.server
import math
import os
import shutil
import struct
import sys
import threading
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tests"))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

RATE = 44100
BLOCK_MS = 10


def load_mono(path):
    """The samples of a 16-bit WAV file as floats, stereo averaged, and its rate."""
    w = wave.open(path)
    frames = w.getnframes()
    channels = w.getnchannels()
    width = w.getsampwidth()
    rate = w.getframerate()
    raw = w.readframes(frames)
    w.close()
    if width == 2:
        s = struct.unpack("<%dh" % (len(raw) // 2), raw)
    else:
        s = [(b - 128) * 256 for b in raw]
    if channels == 2:
        return [(s[i] + s[i + 1]) / 2.0 for i in range(0, len(s) - 1, 2)], rate
    return [float(v) for v in s], rate


def envelope(x, rate):
    """Root mean square of each 10 ms block."""
    out = []
    i = 0.0
    step = rate * BLOCK_MS / 1000.0
    while int(i + step) <= len(x):
        blk = x[int(i):int(i + step)]
        out.append(math.sqrt(sum(v * v for v in blk) / max(1, len(blk))))
        i += step
    return out


def sounds(env, threshold=150.0, gap_ms=700):
    """(start ms, end ms) of the stretches above threshold, silences shorter than gap_ms joined."""
    found = []
    start = last = None
    for i, e in enumerate(env):
        if e <= threshold:
            continue
        if start is None:
            start = i
        elif (i - last) * BLOCK_MS > gap_ms:
            found.append((start * BLOCK_MS, (last + 1) * BLOCK_MS))
            start = i
        last = i
    if start is not None:
        found.append((start * BLOCK_MS, (last + 1) * BLOCK_MS))
    return found


def midi_duration_ms(data):
    """Length of a standard MIDI file in ms: the time of its last event under its tempo changes."""
    division = struct.unpack(">H", data[12:14])[0]
    pos = 8 + struct.unpack(">I", data[4:8])[0]
    tempos = []
    end = 0

    def number(p):
        n = 0
        while True:
            b = data[p]
            p += 1
            n = (n << 7) | (b & 0x7F)
            if b < 0x80:
                return n, p

    for _ in range(struct.unpack(">H", data[10:12])[0]):
        stop = pos + 8 + struct.unpack(">I", data[pos + 4:pos + 8])[0]
        p, tick, status = pos + 8, 0, 0
        pos = stop
        while p < stop:
            delta, p = number(p)
            tick += delta
            if data[p] >= 0x80:
                status = data[p]
                p += 1
            if status == 0xFF:
                kind = data[p]
                n, p = number(p + 1)
                if kind == 0x51:
                    tempos.append((tick, (data[p] << 16) | (data[p + 1] << 8) | data[p + 2]))
                p += n
            elif status in (0xF0, 0xF7):
                n, p = number(p)
                p += n
            else:
                p += 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
            end = max(end, tick)
    ms, last, tempo = 0.0, 0, 500000
    for tick, value in sorted(tempos):
        ms += (tick - last) * tempo / division / 1000.0
        last, tempo = tick, value
    return ms + (end - last) * tempo / division / 1000.0


def read_ppm(path):
    """(width, height, pixel bytes) of a binary PPM screenshot, or None when there is none."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(b"\n", 3)
    if len(parts) < 4 or parts[0] != b"P6":
        return None
    width, height = (int(v) for v in parts[1].split())
    return width, height, parts[3]


def coloured(shot):
    """Pixels that are neither grey nor black nor white (the balls on the white canvas)."""
    px = shot[2]
    return sum(1 for i in range(0, len(px) - 2, 3)
               if max(px[i], px[i + 1], px[i + 2]) - min(px[i], px[i + 1], px[i + 2]) > 60)


def goertzel(x, rate, freq):
    """Power of x at freq by the Goertzel recurrence."""
    k = 2.0 * math.cos(2.0 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for v in x:
        s0 = v + k * s1 - s2
        s2 = s1
        s1 = s0
    return s1 * s1 + s2 * s2 - k * s1 * s2


def pitch(x, rate, low, high, step=0.25):
    """The frequency between low and high where the Goertzel power is greatest."""
    best = (0.0, low)
    f = low
    while f <= high:
        p = goertzel(x, rate, f)
        if p > best[0]:
            best = (p, f)
        f += step
    return best[1]


def correlation(a, b):
    """Pearson correlation of two equally long sequences."""
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    num = sum((p - ma) * (q - mb) for p, q in zip(a, b))
    da = math.sqrt(sum((p - ma) ** 2 for p in a))
    db = math.sqrt(sum((q - mb) ** 2 for q in b))
    return num / (da * db) if da > 0 and db > 0 else 0.0


def serve(wav_bytes, requests):
    """A loopback server giving the suite's WAV file at /test-wav.wav; 404 for anything else."""
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            requests.append(self.path)
            if self.path != "/test-wav.wav":
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", "audio/x-wav")
            self.send_header("Content-Length", str(len(wav_bytes)))
            self.end_headers()
            self.wfile.write(wav_bytes)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(z, name, script, args, timeout):
    """Runs the executable with an input script and a WAV sink; the exit status, the output and
    the recording's path."""
    sink = os.path.join(z.work, name + ".wav")
    status, out = z.run(args, timeout=timeout, script=script, env={"ZELK_AUDIO_SINK": "wav:" + sink}, label=name)
    return status, out, sink


def main():
    emulator, exe, work, wtk, media = sys.argv[1:6]
    z = zelk_runs.Zelk(emulator, exe, work)
    work = z.work
    with open(os.path.join(media, "test-wav.wav"), "rb") as f:
        theme = f.read()
    requests = []
    server = serve(theme, requests)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    shutil.copy(os.path.join(wtk, "Audiodemo.jar"), os.path.join(z.suites, "Audiodemo.jar"))
    with open(os.path.join(wtk, "Audiodemo.jad"), "rb") as f:
        jad = f.read().decode("utf-8")
    lines = [("PlayerURL-5: %s/test-wav.wav" % base) if l.startswith("PlayerURL-5:") else l
             for l in jad.splitlines()]
    with open(os.path.join(z.suites, "Audiodemo.jad"), "w") as f:
        f.write("\n".join(lines) + "\n")
    c = screen_shots.Checks()
    status, _ = z.install("file:///suites/Audiodemo.jad")
    c.that(status == 0, "the suite installs")

    # The Audio Player's list: Simple Tone, Bark [rms], Ring Tone [jar], JavaOne Theme [jar],
    # JavaOne Theme [http]. The tone plays from the list; each other entry opens a canvas that
    # plays it in a loop. Each entry gets a run of its own, ended by the exit key twice.
    def entry(name, downs, ms, answer=""):
        script = "sleep 20000\n" + "key down\nsleep 300\n" * downs + "key return\n" + answer + "sleep %d\n" % ms
        script += "key f4\nsleep 300\nkey f4\n"
        rc, out, sink = run(z, name, script, ["-run", "0", "-midletNum", "1"], 200)
        c.that(rc == 0, name + ": the run ends by the exit key")
        x, rate = load_mono(sink)
        return x, rate, envelope(x, rate), out

    x, rate, env, out = entry("tone", 0, 3000)
    found = sounds(env)
    c.that(len(found) == 1, "Simple Tone: one sound (%s)" % found)
    if found:
        tone = found[0]
        c.near(218, tone[1] - tone[0], 30, "Simple Tone lasts (ms)")
        seg = x[tone[0] * rate // 1000 + 441:tone[1] * rate // 1000 - 441]
        c.near(261.6, pitch(seg, rate, 200.0, 330.0), 2.0, "Simple Tone's pitch (Hz)")

    x, rate, env, out = entry("bark", 1, 2500)
    c.that("created record store 'adrms'" in out, "Bark [rms] stores the sound in a record store first")
    src, src_rate = load_mono(os.path.join(media, "bark.wav"))
    want = sounds(envelope(src, src_rate), gap_ms=30)
    found = sounds(env, gap_ms=30)
    c.that(len(want) == 1 and len(found) >= 2, "Bark [rms] loops (%s)" % found)
    if want and found:
        c.near(want[0][1] - want[0][0], found[0][1] - found[0][0], 30, "one bark lasts as in bark.wav (ms)")

    x, rate, env, out = entry("ring", 2, 11000)
    notes = sounds(env, gap_ms=40)
    c.that(len(notes) >= 5, "Ring Tone [jar] plays notes (%d)" % len(notes))
    if notes:
        t0 = notes[0][0]
        first = x[t0 * rate // 1000 + 441:t0 * rate // 1000 + 441 + rate // 10]
        c.near(784.0, pitch(first, rate, 600.0, 1000.0), 8.0, "Ring Tone's first note (Hz)")
        again = [n[0] for n in notes if n[0] > t0 + 7000]
        c.that(bool(again), "Ring Tone [jar] starts again after its 8 s")
        if again:
            c.near(8150, again[0] - t0, 250, "Ring Tone [jar] loops after (ms)")
            seg = x[again[0] * rate // 1000 + 441:again[0] * rate // 1000 + 441 + rate // 10]
            c.near(784.0, pitch(seg, rate, 600.0, 1000.0), 8.0, "the loop starts on the first note again (Hz)")

    src, src_rate = load_mono(os.path.join(media, "test-wav.wav"))
    src_env = envelope(src, src_rate)
    lead = next(i for i, e in enumerate(src_env) if e > 150.0)
    # The suite is unsigned, so opening the [http] locator asks the user first: Yes, then Done
    # on the offered answers (the proposed one is selected). Unanswered, the player never starts.
    ask = "sleep 4000\nkey f1\nsleep 1500\nkey f1\n"
    for name, downs, answer in (("theme-jar", 3, ""), ("theme-http", 4, ask)):
        x, rate, env, out = entry(name, downs, 12000, answer)
        found = sounds(env)
        c.that(bool(found), name + ": sound recorded")
        if found:
            start = found[0][0] // BLOCK_MS
            got = env[start:start + len(src_env) - lead]
            c.that(len(got) >= len(src_env) - lead - 5, "%s plays all of test-wav.wav's %d ms (%d ms recorded)"
                   % (name, len(src_env) * BLOCK_MS, len(got) * BLOCK_MS))
            r = correlation(src_env[lead:], got)
            c.that(r > 0.9, "%s follows test-wav.wav's loudness (correlation %.3f)" % (name, r))
    c.that("/test-wav.wav" in requests, "the [http] entry is fetched from the server (%s)" % requests)

    # Back on a looping player's canvas returns to the list, and a second entry plays in the
    # same process: Bark [rms] loops until Back, then Ring Tone [jar] starts from the list.
    listed = os.path.join(work, "walk-list.ppm")
    back = os.path.join(work, "walk-back.ppm")
    script = ("sleep 20000\nkey down\nsleep 300\nscreenshot %s\nkey return\nsleep 2500\nkey f2\nsleep 1500\n"
              "screenshot %s\nkey down\nsleep 300\nkey return\nsleep 3000\nkey f2\nsleep 1000\n"
              "key f4\nsleep 300\nkey f4\n" % (listed, back))
    rc, out, sink = run(z, "walk", script, ["-run", "0", "-midletNum", "1"], 200)
    c.that(rc == 0, "walk: the run ends by the exit key")
    a, b = read_ppm(listed), read_ppm(back)
    c.that(a is not None and a == b, "walk: Back on the Bark canvas shows the list again")
    x, rate = load_mono(sink)
    env = envelope(x, rate)
    found = sounds(env, gap_ms=30)
    # The sounds up to the first silence of a second are the barks; the rest came after Back.
    cut = next((i for i in range(1, len(found)) if found[i][0] - found[i - 1][1] > 1000), len(found))
    barks, later = found[:cut], found[cut:]
    c.that(len(barks) >= 2 and all(s[1] - s[0] < 400 for s in barks), "walk: Bark [rms] loops first (%s)" % found)
    c.that(bool(later), "walk: a second entry sounds after Back (%s)" % found)
    if later:
        t = later[0][0]
        seg = x[t * rate // 1000 + 441:t * rate // 1000 + 441 + rate // 10]
        c.near(784.0, pitch(seg, rate, 600.0, 1000.0), 8.0, "walk: the second entry is Ring Tone's first note (Hz)")

    # Bouncing Ball with its MIDI background: the balls move on the canvas and pattern.mid
    # plays on past its own length, i.e. it loops. Each ball beeps when it bounces, but only
    # the background keeps nearly every 10 ms block sounding.
    with open(os.path.join(media, "pattern.mid"), "rb") as f:
        pattern_ms = midi_duration_ms(f.read())
    shots = [os.path.join(work, "ball-%d.ppm" % i) for i in (1, 2)]
    script = ("sleep 20000\n" + "key down\nsleep 300\n" * 3 + "key return\nsleep 4000\nscreenshot %s\n"
              "sleep 500\nscreenshot %s\nsleep %d\nkey f4\nsleep 300\nkey f4\n"
              % (shots[0], shots[1], int(pattern_ms) + 6000))
    rc, out, sink = run(z, "ball", script, ["-run", "0", "-midletNum", "2"], 300)
    c.that(rc == 0, "Bouncing Ball: the run ends by the exit key (exit %d)" % rc)
    one, two = read_ppm(shots[0]), read_ppm(shots[1])
    c.that(one is not None and coloured(one) > 20, "Bouncing Ball draws its balls")
    c.that(one is not None and two is not None and one[2] != two[2], "Bouncing Ball's balls move")
    x, rate = load_mono(sink)
    env = envelope(x, rate)
    found = sounds(env)
    c.that(bool(found), "Bouncing Ball: the background sounds")
    if found:
        t0 = found[0][0] // BLOCK_MS
        first = env[t0:t0 + 300]
        c.that(sum(1 for e in first if e > 150.0) >= 0.9 * len(first), "the MIDI background plays at the start")
        late = env[t0 + int(pattern_ms + 1000) // BLOCK_MS:t0 + int(pattern_ms + 4000) // BLOCK_MS]
        c.that(len(late) > 0 and sum(1 for e in late if e > 150.0) >= 0.8 * len(late),
               "pattern.mid (%d ms) plays again after its end (%d of %d blocks sound)"
               % (pattern_ms, sum(1 for e in late if e > 150.0), len(late)))
    server.shutdown()
    return zelk_runs.verdict("audiodemo_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
