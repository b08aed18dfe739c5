#!/usr/bin/env python3
"""Items enumerated from the device's PIM store under qemu-arm, over 1,000 contacts.

  pim_bench.py --vm zelk_vmtests [--plugin libzelk_insn_count.so]
      runs the start class com.zelk.vmtests.PimBench of the in-VM test image in a fresh data
      root: 1,000 contacts committed, then enumerated. Prints its commit rate and items per
      second by the clock and, with the plugin, guest instructions per item enumerated (a run
      of 3 passes minus a run of 1, so that start-up and the commits drop out).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

PASS = re.compile(r"enumerate pass \d+: (\d+) in \d+ ms, (\d+) per second")
ITEMS = 1000


def run(args, passes, work, count):
    """One run in a fresh data root: (its output, guest instructions or None)."""
    root = os.path.join(work, "root%d" % passes)
    count_file = os.path.join(work, "count%d.txt" % passes)
    qemu = ["qemu-arm"]
    if count:
        qemu += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    cmd = qemu + [args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.PimBench", str(passes)]
    env = dict(os.environ, ZELK_DATA_ROOT=root)
    env.pop("ZELK_PIM_STORE", None)
    out = subprocess.run(cmd, env=env, timeout=1800, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace").stdout
    if "bench done" not in out:
        sys.stderr.write("the bench did not finish:\n%s\n" % out[-2000:])
        return out, None
    insns = None
    if count:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return out, insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vm", required=True)
    p.add_argument("--plugin")
    args = p.parse_args()
    count = bool(args.plugin)
    with tempfile.TemporaryDirectory() as work:
        out, one = run(args, 1, work, count)
        out3, three = run(args, 3, work, count)
        for line in out3.splitlines():
            if "commit:" in line or "enumerate pass" in line:
                print(line.replace("[JAVA]", ""))
        if count:
            print("(rates by the clock, slowed by the counting plugin)")
            if one is not None and three is not None:
                print("%.0f guest instructions per item enumerated" % ((three - one) / (2.0 * ITEMS)))
    return 0 if out3 and "bench done" in out3 else 1


if __name__ == "__main__":
    sys.exit(main())
