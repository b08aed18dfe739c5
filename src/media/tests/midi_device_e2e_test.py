"""The MIDI device end to end: the MIDlet of tests/suites/midisuite installed from a
descriptor by the real executable and run headless into the WAV sink. It prefetches a
"device://midi" player, takes its MIDIControl and sends notes a second apart: A (69) on an
organ by a short event, E (76) by a long event, C (72) with the channel volume at 0, and E (64)
on strings after a program change. The recording must hold exactly three sounds, at the
pitches sent, and the strings' note must show the even harmonics a sawtooth has and the organ
lacks; the MIDlet's own report says the player was PREFETCHED and every MediaException it
met had words.
Usage: midi_device_e2e_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests"))
import audiodemo_test as audio  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402


def note_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.install_own(c, jar, "midisuite", zelk_runs.suite_attributes("MIDI Suite", ["MidiDevice, , zelk.midisuite.MidiDeviceMidlet"]))

    sink = os.path.join(z.work, "sound.wav")
    status, out = z.run(["-run", "0"], script="wait-text 120000 title MIDI device\nsleep 20000\nkey f4\nsleep 300\nkey f4\n",
                        env={"ZELK_AUDIO_SINK": "wav:" + sink})
    c.that(status == 0, "the run ends by the exit key")
    c.that("midi: state 300" in out, "the MIDI device player is PREFETCHED")
    c.that("midi: control true" in out, "the prefetched player has its MIDIControl")
    c.that("midi: getProgram message " in out and "midi: getProgram message null" not in out,
           "a MediaException of the player carries a message")
    c.that("midi: long event took 3" in out, "the long event takes its three bytes")
    c.that("midi: done" in out and "midi: failed" not in out, "every step ran without an exception")

    if c.that(os.path.exists(sink), "the sound reaches the WAV sink"):
        x, rate = audio.load_mono(sink)
        found = audio.sounds(audio.envelope(x, rate), gap_ms=300)
        c.that(len(found) == 3, "three notes are heard, the one at volume 0 not: %s" % found)
        if len(found) == 3:
            wanted = [(69, "the short event's A"), (76, "the long event's E"), (64, "the E after the program change")]
            harmonics = []
            for (start, end), (key, what) in zip(found, wanted):
                c.that(end - start >= 800, "%s sounds for about its second (%d ms)" % (what, end - start))
                seg = x[(start + 300) * rate // 1000:(start + 700) * rate // 1000]
                hz = note_hz(key)
                got = audio.pitch(seg, rate, hz * 0.9, hz * 1.1)
                c.that(abs(got - hz) <= hz * 0.01, "%s: %.1f Hz, sent %.1f Hz" % (what, got, hz))
                harmonics.append(audio.goertzel(seg, rate, 2 * got) / max(1e-9, audio.goertzel(seg, rate, got)))
            # The three silences between them: the C at volume 0 lies in the second.
            gap = found[2][0] - found[1][1]
            c.that(gap >= 2500, "the note at channel volume 0 is not heard (a gap of %d ms)" % gap)
            c.that(harmonics[2] > 0.05 and harmonics[0] < 0.01,
                   "the program change takes effect: second harmonic %.4f on strings, %.4f on the organ"
                   % (harmonics[2], harmonics[0]))
    return zelk_runs.verdict("midi_device_e2e_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
