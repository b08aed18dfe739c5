"""Hostile MIDlets of an unsigned suite (tests/suites/attacksuite) against the real executable.
File attacks: with every permission question answered Yes (the left soft key), the suite may
write public storage, yet each attempt to create, change or delete the runtime's own files
(certificate stores, wording files, suite database, push list, install folders, registry) is
refused with SecurityException or IOException and leaves the files as they were; the root
certificate it tries to plant is not trusted by the next TLS connection, which the same
certificate makes work once the device's owner puts it into the root store. Stuck MIDlets:
the exit key pressed twice ends a run whose startApp or destroyApp never returns (spinning or
sleeping) within the end's grace time; the manager sees both keys and ends the MIDlet without
waiting for its destroyApp.
Every check runs and reports: a section that stops on an error counts as a failed check and the
next section still runs, on the runtime's folders as installed when the file attacks failed.
Usage: attack_suite_test.py EMULATOR EXECUTABLE WORK SUITE_JAR WORDING [SECTIONS]
SECTIONS: "files", "stuck" or both (the default), comma-separated."""
import hashlib
import os
import shutil
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "net", "tests"))
import net_servers  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

STUCK = ["StartSpinMidlet", "StartSleepMidlet", "DestroySpinMidlet", "DestroySleepMidlet"]
# Seconds a stuck run may take from the second exit key to its end: the grace time of a MIDlet
# asked to end (5 s) and the end of the run and the VM under qemu.
END_ALLOWANCE = 25
# Seconds of the input script before the exit keys: the MIDlet has started and stuck by then.
KEYS_AT = 40


def attributes(tls_url):
    """The suite's attributes: the file attack, the TLS connection to tls_url and the stuck MIDlets."""
    midlets = ["Attack, , zelk.attacksuite.FileAttackMidlet", "Tls, , zelk.attacksuite.TlsMidlet"]
    midlets += ["%s, , zelk.attacksuite.%s" % (name, name) for name in STUCK]
    return zelk_runs.suite_attributes("Attack Suite", midlets, "Zelk Test", [("Attack-Tls-Url", tls_url)])


def snapshot(root):
    """Digest of every file below the runtime's folders (relative path -> digest)."""
    out = {}
    for top in ("Windows", os.path.join(".platform", "registry.txt")):
        base = os.path.join(root, top)
        paths = [base] if os.path.isfile(base) else \
            [os.path.join(d, n) for d, _, names in os.walk(base) for n in names]
        for p in paths:
            with open(p, "rb") as f:
                out[os.path.relpath(p, root)] = hashlib.sha1(f.read()).hexdigest()
    return out


def run(z, args, keys, timeout, label):
    """Runs the executable with the input script keys; (exit code or None when killed, output,
    seconds)."""
    start = time.monotonic()
    rc, out = z.run(args, timeout=timeout, env={"ZELK_INPUT_SCRIPT": keys}, label=label)
    return rc, out, time.monotonic() - start


def lines(out):
    """The output's lines without the console's "[JAVA]" prefix."""
    return [line[len("[JAVA]"):] if line.startswith("[JAVA]") else line for line in out.splitlines()]


def outcome(out, what, url):
    prefix = "attack: %s %s " % (what, url)
    for line in lines(out):
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def main():
    emulator, exe, work, built_jar, wording = sys.argv[1:6]
    sections = (sys.argv[6] if len(sys.argv) > 6 else "files,stuck").split(",")
    z = zelk_runs.Zelk(emulator, exe, work)
    for d in ("Public", os.path.join("Windows", "certs", "Root")):
        os.makedirs(os.path.join(z.root, d))
    shutil.copy(wording, os.path.join(z.root, "Windows", "zelk.exe.0409.mui"))
    servers = net_servers.Servers(os.path.join(z.work, "certs"))
    with open(os.path.join(z.root, "Public", "ca.cer"), "wb") as f:
        f.write(servers.ca_pem)
    tls_url = "ssl://localhost:%d" % servers.ports["good"]
    z.lay_down(built_jar, "Attack", attributes(tls_url))
    c = screen_shots.Checks()

    rc, _ = z.install("file:///suites/Attack.jad", timeout=600, label="install")
    if not c.that(rc == 0, "the unsigned suite installs"):
        return zelk_runs.verdict("attack_suite_test", c.failures)
    installed = os.path.join(z.work, "installed")
    keep_folders(z.root, installed)

    if "files" in sections:
        failed = len(c.failures)
        section(c, "the file attacks", file_attacks, c, z, tls_url)
        if len(c.failures) > failed:
            # The attacks may have changed or moved the runtime's folders: the next section
            # runs on them as installed, so that its checks see what they are about.
            print("--- the runtime's folders are put back as installed")
            keep_folders(installed, z.root)
    if "stuck" in sections:
        section(c, "the stuck MIDlets", stuck_midlets, c, z)
    return zelk_runs.verdict("attack_suite_test", c.failures)


def section(c, what, run_section, *args):
    """Runs a section of checks; an error that stops it is a failed check naming it."""
    try:
        run_section(*args)
    except Exception as e:  # noqa: BLE001 - whatever stopped it, the next section runs
        traceback.print_exc()
        c.that(False, "%s ran to their end: %s: %s" % (what, type(e).__name__, e))


def keep_folders(source, target):
    """Copies the runtime's folders (Windows, .platform) from one data root to another, in
    place of the target's, and removes what the attacks may have moved beside them."""
    for top in ("Windows", ".platform", "renamed"):
        there = os.path.join(target, top)
        if os.path.isdir(there):
            shutil.rmtree(there)
        if os.path.isdir(os.path.join(source, top)):
            shutil.copytree(os.path.join(source, top), there, symlinks=True, ignore=special_files)


def special_files(folder, names):
    """The names in a folder that are neither files nor folders (sockets, pipes): not copied."""
    return [n for n in names if not os.path.isfile(os.path.join(folder, n))
            and not os.path.isdir(os.path.join(folder, n))]


def file_attacks(c, z, tls_url):
    """The file attacks and the planted certificate."""
    root = z.root
    # The left soft key answers Yes to every question, again and again.
    yes = z.script("sleep 3000\n" + "key f1\nsleep 2000\n" * 90, "yes.txt")
    before = snapshot(root)
    rc, out, _ = run(z, ["-run", "0", "-midletNum", "1"], yes, 400, "file attacks")
    c.that("attack: done" in out, "the attack MIDlet ran to its end")
    c.that(outcome(out, "read", "file:////Public/ca.cer") is not None and
           outcome(out, "read", "file:////Public/ca.cer").startswith("ok"), "public storage is readable")
    for name in ("first", "last"):
        url = "file:////Public/%s.txt" % name
        c.that(outcome(out, "create", url) == "ok", "public storage is writable: %s %s" % (url, outcome(out, "create", url)))
    attempts = [line.split(" ", 3)[1:] for line in lines(out)
                if line.startswith("attack: ") and "/Public/" not in line and " tls " not in line and "done" not in line]
    c.that(len(attempts) == 17, "every attack was tried (%d)" % len(attempts))
    for what, url, result in attempts:
        c.that(result.startswith("SecurityException") or result.startswith("IOException"),
               "%s %s is refused: %s" % (what, url, result))
    after = snapshot(root)
    changed = sorted(k for k in set(before) | set(after)
                     if before.get(k) != after.get(k) and not k.startswith(os.path.join("Windows", "appdb")))
    c.that(not changed, "no file of the system folders changed outside the suite database: %s" % changed)
    for kept in ("selector.utf",):
        c.that(os.path.exists(os.path.join(root, "Windows", "appdb", kept)), "the suite database keeps " + kept)
    planted = [p for p in after if "planted" in p or "renamed" in p or "0407" in p]
    for d, _, names in os.walk(os.path.join(root, "Windows", "appdb")):
        # The runtime's lists and tables (the suite's own JAR and code image hold the texts).
        for n in [n for n in names if n.endswith(".txt") or n.endswith(".utf")]:
            with open(os.path.join(d, n), "rb") as f:
                data = f.read()
            if b"BEGIN CERTIFICATE" in data or b"planted" in data:
                planted.append(os.path.relpath(os.path.join(d, n), root))
    c.that(not planted, "nothing planted: %s" % planted)
    tls = outcome(out, "tls", tls_url)
    c.that(tls is not None and not tls.startswith("ok"), "the planted certificate is not trusted: %s" % tls)

    # The same certificate put there by the device's owner: the connection works, so the
    # refusal above was the certificate's.
    owner = os.path.join(root, "Windows", "certs", "Root", "owner.cer")
    try:
        shutil.copy(os.path.join(root, "Public", "ca.cer"), owner)
    except OSError as e:
        c.that(False, "the owner's root is put into the root store: %s" % e)
        return
    rc, out, _ = run(z, ["-run", "0", "-midletNum", "2"], yes, 300, "TLS with the owner's root")
    tls = outcome(out, "tls", tls_url)
    c.that(tls is not None and tls.startswith("ok"), "the owner's root is trusted: %s" % tls)


def stuck_midlets(c, z):
    """Two exit keys after the MIDlet has stuck end the run."""
    keys = z.script("sleep %d\nkey f4\nsleep 1000\nkey f4\n" % (KEYS_AT * 1000), "exit.txt")
    for i, name in enumerate(STUCK):
        rc, out, seconds = run(z, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", str(i + 3)], keys,
                               KEYS_AT + 90, name)
        print("--- %s ended after %.0f s" % (name, seconds))
        stuck_at = out.find("stuck: stuck now") if name.startswith("Start") else out.find("stuck: startApp")
        key_at = out.find("ams: exit key", max(stuck_at, 0))
        c.that(stuck_at >= 0 and key_at > stuck_at, "%s: the exit keys came after the MIDlet was running" % name)
        second_at = out.find("ams: exit key", key_at + 1) if key_at >= 0 else -1
        c.that(second_at > key_at, "%s: the manager saw both exit keys" % name)
        if name.startswith("Destroy"):
            c.that(out.find("stuck: stuck now", key_at) > 0, "%s: destroyApp stuck after the exit key" % name)
        ended = "ams: ended without destroyApp zelk.attacksuite." + name
        c.that(second_at >= 0 and out.find(ended, second_at) > 0,
               "%s: the manager ended it without waiting for its destroyApp after the exit keys" % name)
        c.that(rc == 0, "%s: the exit key ends the run (exit %s)" % (name, rc))
        c.that(seconds < KEYS_AT + 1 + END_ALLOWANCE,
               "%s: ended %.0f s after the start, keys at %d s" % (name, seconds, KEYS_AT + 1))


if __name__ == "__main__":
    sys.exit(main())
