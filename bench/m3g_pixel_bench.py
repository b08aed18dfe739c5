#!/usr/bin/env python3
"""Guest instructions a pixel and a triangle of the 3D kit's renderer, under qemu-arm.

  m3g_pixel_bench.py --kit m3g_bench --plugin libzelk_insn_count.so
      a textured, lit quad in perspective covering the whole 240 x 320 surface (nearest, then
      linear filtering, then linear with the texture minified so that no pixels share texels):
      the instructions of frames 3 to 6 (a run of six frames minus a run of
      two, over four) per pixel a frame draws; and the lit, textured grid of 2,048 triangles:
      the same per triangle (vertex work and the triangles' pixels included). Counted by the
      qemu plugin, so the figures repeat.
"""
import argparse
import os
import re
import sys
import tempfile

import guest_count


def per_frame(args, work, mode, extra):
    """Instructions a frame (frames 3 to 6: a run of six frames minus a run of two, over four)
    and the six-frame run's report."""
    _, two = guest_count.run([args.kit, mode, 2] + extra, work, args.plugin)
    text, six = guest_count.run([args.kit, mode, 6] + extra, work, args.plugin)
    return (six - two) / 4.0, text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kit", required=True)
    p.add_argument("--plugin", required=True)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        # The texture 4 times across (magnified: neighbouring pixels share texels), and linear
        # filtering with it 40 times across (no two pixels mix the same four texels).
        for filt, repeats, note in (("nearest", 4, ""), ("linear", 4, ""),
                                    ("linear", 40, ", texture minified")):
            insns, text = per_frame(args, work, "--pixels", [filt, repeats])
            m = re.search(r"pixels a frame: (\d+) of (\d+)", text)
            if not m or int(m.group(1)) != int(m.group(2)):
                sys.exit("the quad does not cover the surface:\n" + text)
            pixels = int(m.group(1))
            print("full-screen textured lit pixel (%s%s): %.1f insns (%d pixels, %.0f insns a frame)"
                  % (filt, note, insns / pixels, pixels, insns))
        insns, text = per_frame(args, work, "--triangles", [])
        m = re.search(r"triangles a frame: (\d+) covering (\d+) pixels", text)
        if not m:
            sys.exit("no triangle count:\n" + text)
        tris, pixels = int(m.group(1)), int(m.group(2))
        print("lit textured triangle: %.0f insns (%d triangles covering %d pixels, %.0f insns a frame)"
              % (insns / tris, tris, pixels, insns))


if __name__ == "__main__":
    main()
