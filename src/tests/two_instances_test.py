"""Two runtimes started at once on one data root, many times: each round starts two headless
installs of different suites of our own (the amssuite JAR under a name of each) side by side.
A start that finds the data root held must say so ("Another runtime holds the data root") and
fail (status 1) without touching it; a start that got the data root installs its suite. After
every round "-list" must show exactly the suites whose installs succeeded, each with its files
in suite storage, and a third start while a run holds the data root is refused in words too.
Usage: two_instances_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

ROUNDS = 6
HELD = "Another runtime holds the data root"


def make_suite(built_jar, folder, name):
    """<name>.jar with a manifest naming the suite, and <name>.jad."""
    attributes = ("MIDlet-Name: %s\nMIDlet-Vendor: Zelk Test\nMIDlet-Version: 1.0\n"
                  "MIDlet-1: Ending, , zelk.amssuite.EndingMidlet\n"
                  "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n" % name)
    jar = os.path.join(folder, name + ".jar")
    with zipfile.ZipFile(built_jar) as src, zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + attributes)
        for item in src.infolist():
            if item.filename.upper() != "META-INF/MANIFEST.MF":
                out.writestr(item, src.read(item))
    with open(os.path.join(folder, name + ".jad"), "w") as f:
        f.write(attributes + "MIDlet-Jar-URL: %s.jar\nMIDlet-Jar-Size: %d\n" % (name, os.path.getsize(jar)))


def listed(emulator, exe, env, cwd):
    """(exit code, output, {suite name: storage name}) of "-list"."""
    p = subprocess.run([emulator, exe, "-list"], env=env, cwd=cwd, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=300)
    out = p.stdout.decode("utf-8", "replace")
    suites = {}
    name = None
    for line in out.splitlines():
        if line.startswith("[JAVA]"):
            line = line[len("[JAVA]"):]
        line = line.strip()
        if line.startswith("Name: "):
            name = line[len("Name: "):]
        elif line.startswith("Storage name: ") and name is not None:
            suites[name] = line[len("Storage name: "):]
            name = None
    return p.returncode, out, suites


def main():
    emulator, exe, work, built_jar = sys.argv[1:5]
    exe, work = os.path.abspath(exe), os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    cwd = os.path.join(work, "cwd")
    os.makedirs(os.path.join(root, "suites"))
    os.makedirs(cwd)
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless")
    for k in ("ZELK_DEBUG_LOG", "ZELK_INPUT_SCRIPT", "ZELK_KILL_AT_FILE_CHANGE"):
        env.pop(k, None)
    failures = []
    installed = set()
    refusals = 0
    for r in range(ROUNDS):
        # Either may come first: the order of the two starts changes from round to round.
        names = ["Twin%dA" % r, "Twin%dB" % r] if r % 2 == 0 else ["Twin%dB" % r, "Twin%dA" % r]
        for n in names:
            make_suite(built_jar, os.path.join(root, "suites"), n)
        procs = [subprocess.Popen([emulator, exe, "-install", "file:///suites/%s.jad" % n, "-force"], env=env,
                                  cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT) for n in names]
        for n, p in zip(names, procs):
            out, _ = p.communicate(timeout=600)
            out = out.decode("utf-8", "replace")
            print("--- round %d: install %s (exit %d)\n%s" % (r, n, p.returncode, out))
            if p.returncode == 0:
                installed.add(n)
            elif HELD in out and p.returncode == 1:
                refusals += 1
            else:
                failures.append("round %d: %s neither installed nor refused for the held data root" % (r, n))
        rc, out, suites = listed(emulator, exe, env, cwd)
        print("--- round %d: list (exit %d)\n%s" % (r, rc, out))
        if rc != 0:
            failures.append("round %d: -list failed" % r)
        if set(suites) != installed:
            failures.append("round %d: listed %s, installed %s" % (r, sorted(suites), sorted(installed)))
        base = os.path.join(root, "Windows", "appdb")
        for name, storage in suites.items():
            for leaf in ("suite.jar", "suite.utf"):
                if not os.path.exists(os.path.join(base, storage + leaf)):
                    failures.append("round %d: %s is listed without its %s" % (r, name, leaf))
    if refusals == 0:
        failures.append("no start ever met the other: the rounds did not overlap")

    # A run holds the data root while its MIDlet lives: "-list" beside it is refused in words.
    keys = os.path.join(work, "keys.txt")
    with open(keys, "w") as f:
        f.write("sleep 60000\n")
    storage = sorted(listed(emulator, exe, env, cwd)[2].items())
    if storage:
        run_env = dict(env, ZELK_INPUT_SCRIPT=keys)
        holder = subprocess.Popen([emulator, exe, "-Dcom.zelk.ams.trace=1", "-manage"], env=run_env, cwd=cwd,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        time.sleep(20)
        p = subprocess.run([emulator, exe, "-list"], env=env, cwd=cwd, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=120)
        out = p.stdout.decode("utf-8", "replace")
        print("--- -list beside a running manager (exit %d)\n%s" % (p.returncode, out))
        if p.returncode != 1 or HELD not in out:
            failures.append("-list beside a running runtime: exit %d, %r" % (p.returncode, out))
        holder.kill()
        holder.communicate()
    for f in failures:
        print("FAILED: " + f)
    print("two_instances_test: %d refusals, %d suites, %d failures" % (refusals, len(installed), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
