#!/usr/bin/env python3
"""Guest instructions of one Java event push, under qemu-arm.

  event_push_bench.py --vm zelk_vmtests --plugin libzelk_insn_count.so [--count 5000]
      runs the start class com.zelk.vmtests.EventPushBench of the in-VM test image, which
      pushes words from Java into the registered NativeEventQueue (as the event dispatcher's
      posters do) and reads them out again before the ring fills, counted by the qemu plugin
      as a run of 2n pushes minus a run of n, over n, so that start-up drops out.
"""
import argparse
import os
import sys
import tempfile

import guest_count


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vm", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--count", type=int, default=5000)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"), ZELK_SCREEN="headless")
        os.makedirs(env["ZELK_DATA_ROOT"])

        def command(n):
            return [args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.EventPushBench", n]

        out, _ = guest_count.run(command(args.count), work, env=env)
        if "event pushes: %d of %d arrived" % (args.count, args.count) not in out:
            sys.exit("the pushes did not all arrive:\n" + out[-2000:])
        per = guest_count.per_unit(command, args.count, work, args.plugin, env)
    print("a Java event push into the registered queue (and its read): %8.0f guest instructions" % per)
    return 0


if __name__ == "__main__":
    sys.exit(main())
