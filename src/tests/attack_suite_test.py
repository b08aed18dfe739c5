"""Hostile MIDlets of an unsigned suite (tests/suites/attacksuite) against the real executable.
File attacks: with every permission question answered Yes (the left soft key), the suite may
write public storage, yet each attempt to create, change or delete the runtime's own files
(certificate stores, wording files, suite database, push list, install folders, registry) is
refused with SecurityException or IOException and leaves the files as they were; the root
certificate it tries to plant is not trusted by the next TLS connection, which the same
certificate makes work once the device's owner puts it into the root store. Stuck MIDlets:
the exit key pressed twice ends a run whose startApp or destroyApp never returns (spinning or
sleeping) within the end's grace time.
Usage: attack_suite_test.py EMULATOR EXECUTABLE WORK SUITE_JAR WORDING [PARTS]
PARTS: "files", "stuck" or both (the default), comma-separated."""
import hashlib
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "net", "tests"))
import net_servers  # noqa: E402

STUCK = ["StartSpinMidlet", "StartSleepMidlet", "DestroySpinMidlet", "DestroySleepMidlet"]
# Seconds a stuck run may take from the second exit key to its end: the grace time of a MIDlet
# asked to end (5 s) and the end of the run and the VM under qemu.
END_ALLOWANCE = 25
# Seconds of the input script before the exit keys: the MIDlet has started and stuck by then.
KEYS_AT = 40


class Checks:
    def __init__(self):
        self.failed = 0

    def that(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failed += 1
        return ok


def attributes(tls_url, jar_size=None):
    a = [("MIDlet-Name", "Attack Suite"), ("MIDlet-Vendor", "Zelk Test"), ("MIDlet-Version", "1.0"),
         ("MIDlet-1", "Attack, , zelk.attacksuite.FileAttackMidlet"),
         ("MIDlet-2", "Tls, , zelk.attacksuite.TlsMidlet")]
    for i, name in enumerate(STUCK):
        a.append(("MIDlet-%d" % (i + 3), "%s, , zelk.attacksuite.%s" % (name, name)))
    a += [("Attack-Tls-Url", tls_url), ("MicroEdition-Configuration", "CLDC-1.1"),
          ("MicroEdition-Profile", "MIDP-2.0")]
    if jar_size is not None:
        a += [("MIDlet-Jar-URL", "Attack.jar"), ("MIDlet-Jar-Size", str(jar_size))]
    return "".join("%s: %s\n" % kv for kv in a)


def make_suite(built_jar, folder, tls_url):
    jar = os.path.join(folder, "Attack.jar")
    with zipfile.ZipFile(built_jar) as src, zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + attributes(tls_url))
        for item in src.infolist():
            if item.filename.upper() != "META-INF/MANIFEST.MF":
                out.writestr(item, src.read(item))
    with open(os.path.join(folder, "Attack.jad"), "w") as f:
        f.write(attributes(tls_url, os.path.getsize(jar)))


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


def run(emulator, exe, env, cwd, args, script, timeout):
    """Runs the executable with an input script; (exit code or None when killed, output, seconds)."""
    env = dict(env, ZELK_INPUT_SCRIPT=script)
    start = time.time()
    p = subprocess.Popen([emulator, exe] + args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        out, _ = p.communicate(timeout=timeout)
        rc = p.returncode
    except subprocess.TimeoutExpired:
        p.kill()
        out, _ = p.communicate()
        rc = None
    return rc, out.decode("utf-8", "replace"), time.time() - start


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
    exe, work = os.path.abspath(exe), os.path.abspath(work)
    parts = (sys.argv[6] if len(sys.argv) > 6 else "files,stuck").split(",")
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    cwd = os.path.join(work, "cwd")
    for d in ("suites", "Public", os.path.join("Windows", "certs", "Root")):
        os.makedirs(os.path.join(root, d))
    os.makedirs(cwd)
    shutil.copy(wording, os.path.join(root, "Windows", "zelk.exe.0409.mui"))
    servers = net_servers.Servers(os.path.join(work, "certs"))
    with open(os.path.join(root, "Public", "ca.cer"), "wb") as f:
        f.write(servers.ca_pem)
    tls_url = "ssl://localhost:%d" % servers.ports["good"]
    make_suite(built_jar, os.path.join(root, "suites"), tls_url)
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless")
    for k in ("ZELK_DEBUG_LOG", "ZELK_INPUT_SCRIPT", "ZELK_KILL_AT_FILE_CHANGE"):
        env.pop(k, None)
    c = Checks()

    p = subprocess.run([emulator, exe, "-install", "file:///suites/Attack.jad", "-force"], env=env, cwd=cwd,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    out = p.stdout.decode("utf-8", "replace")
    print("--- install\n" + out)
    if not c.that(p.returncode == 0, "the unsigned suite installs"):
        return 1

    if "files" in parts:
        file_attacks(c, emulator, exe, env, cwd, root, work, tls_url)
    if "stuck" in parts:
        stuck_midlets(c, emulator, exe, env, cwd, work)
    print("attack_suite_test: %d check(s) failed" % c.failed)
    return 1 if c.failed else 0


def file_attacks(c, emulator, exe, env, cwd, root, work, tls_url):
    """The file attacks and the planted certificate."""
    # The left soft key answers Yes to every question, again and again.
    yes = os.path.join(work, "yes.txt")
    with open(yes, "w") as f:
        f.write("sleep 3000\n" + "key f1\nsleep 2000\n" * 90)
    before = snapshot(root)
    rc, out, _ = run(emulator, exe, env, cwd, ["-run", "0", "-midletNum", "1"], yes, 400)
    print("--- file attacks (exit %s)\n%s" % (rc, out))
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
    shutil.copy(os.path.join(root, "Public", "ca.cer"), os.path.join(root, "Windows", "certs", "Root", "owner.cer"))
    rc, out, _ = run(emulator, exe, env, cwd, ["-run", "0", "-midletNum", "2"], yes, 300)
    print("--- TLS with the owner's root (exit %s)\n%s" % (rc, out))
    tls = outcome(out, "tls", tls_url)
    c.that(tls is not None and tls.startswith("ok"), "the owner's root is trusted: %s" % tls)


def stuck_midlets(c, emulator, exe, env, cwd, work):
    """Two exit keys after the MIDlet has stuck end the run."""
    keys = os.path.join(work, "exit.txt")
    with open(keys, "w") as f:
        f.write("sleep %d\nkey f4\nsleep 1000\nkey f4\n" % (KEYS_AT * 1000))
    for i, name in enumerate(STUCK):
        rc, out, seconds = run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum",
                                                         str(i + 3)], keys, KEYS_AT + 90)
        print("--- %s (exit %s after %.0f s)\n%s" % (name, rc, seconds, out))
        stuck_at = out.find("stuck: stuck now") if name.startswith("Start") else out.find("stuck: startApp")
        key_at = out.find("ams: exit key", max(stuck_at, 0))
        c.that(stuck_at >= 0 and key_at > stuck_at, "%s: the exit keys came after the MIDlet was running" % name)
        if name.startswith("Destroy"):
            c.that(out.find("stuck: stuck now", key_at) > 0, "%s: destroyApp stuck after the exit key" % name)
        c.that(rc == 0, "%s: the exit key ends the run (exit %s)" % (name, rc))
        c.that(seconds < KEYS_AT + 1 + END_ALLOWANCE,
               "%s: ended %.0f s after the start, keys at %d s" % (name, seconds, KEYS_AT + 1))


if __name__ == "__main__":
    sys.exit(main())
