"""Runs of a bench program under qemu-arm for the benchmark scripts: their command line, the
guest instructions of a run counted by the qemu plugin of bench/kernels, the count of one unit
of work as the difference of a run of 2n units and a run of n (so that start-up drops out),
the times a bench prints as "time <kind> <seconds>" lines, and ratios to the reference work."""
import argparse
import os
import subprocess
import sys


def options(count_option, default):
    """The command line of a bench script: --bench (the bench program), --plugin (the counting
    plugin) and count_option, a whole number with its default."""
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument(count_option, type=int, default=default)
    return p.parse_args()


def run(command, work, plugin=None, env=None):
    """One run of command (the program and its arguments) under qemu-arm, counted by plugin when
    it is given; (output, guest instructions or None). A failed run ends the script with its
    output's tail."""
    command = [str(c) for c in command]
    count_file = os.path.join(work, "count.txt")
    qemu = ["qemu-arm"] + (["-plugin", "%s,out=%s" % (plugin, count_file)] if plugin else [])
    p = subprocess.run(qemu + command, env=env, timeout=1800, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, errors="replace")
    if p.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join([os.path.basename(command[0])] + command[1:]), p.stdout[-2000:]))
    insns = None
    if plugin:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return p.stdout, insns


def per_unit(command_for, n, work, plugin, env=None):
    """Guest instructions of one unit of work: a run of command_for(2n) minus a run of
    command_for(n), over n."""
    _, one = run(command_for(n), work, plugin, env)
    _, two = run(command_for(2 * n), work, plugin, env)
    return (two - one) / n


def times(out):
    """{kind: seconds} from the output's "time <kind> <seconds>" lines."""
    seconds = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "time":
            seconds[parts[1]] = float(parts[2])
    return seconds


def ratio(value, reference):
    """value over reference; 0 when there is no reference to compare with."""
    return value / reference if reference else 0
