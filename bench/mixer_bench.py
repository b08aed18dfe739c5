#!/usr/bin/env python3
"""The PCM mix against its C twin, under qemu-arm.

  mixer_bench.py --bench mixer_bench --plugin libzelk_insn_count.so [--blocks 100]
      eight stereo 16-bit voices at 22,050 Hz mixed to 44,100 Hz: the guest instructions of a
      10 ms block by the mixer and by the C twin (a run of 2n blocks minus a run of n, so
      start-up drops out), the time of a block (best of interleaved rounds), and the ratios.
"""
import tempfile

import guest_count


def main():
    args = guest_count.options("--blocks", 100)
    n = args.blocks
    with tempfile.TemporaryDirectory() as work:
        per = {}
        for way in ("twin", "voices"):
            per[way] = guest_count.per_unit(lambda blocks: [args.bench, way, blocks], n, work, args.plugin)
        out, _ = guest_count.run([args.bench, "time", n], work)
    seconds = guest_count.times(out)
    print("%-44s %12s %8s %10s %8s" % ("8 voices 22,050 -> 44,100 Hz, a 10 ms block", "guest insns", "x twin", "time (us)", "x twin"))
    for way, label in (("twin", "C twin"), ("voices", "mixer (PcmVoice)")):
        print("%-44s %12.0f %8.2f %10.1f %8.2f" % (label, per[way], per[way] / per["twin"], seconds[way] * 1e6,
                                                   seconds[way] / seconds["twin"]))


if __name__ == "__main__":
    main()
