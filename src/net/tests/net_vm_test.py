"""Runs the connection tests of the in-VM suite against loopback servers started here: the
device executable under the emulator, once with direct connections and once through a proxy,
each expected to close with "N passed, 0 failed". With --bench it prints the HTTP and HTTPS
download rates instead. Usage: net_vm_test.py EMULATOR EXECUTABLE WORK [--bench]"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import net_servers  # noqa: E402


def run(emulator, exe, work, name, extra, args, timeout):
    folder = os.path.join(work, name)
    root = os.path.join(folder, "root")
    certs = os.path.join(root, "Windows", "certs", "Root")
    os.makedirs(certs, exist_ok=True)
    os.makedirs(os.path.join(folder, "cwd"), exist_ok=True)
    with open(os.path.join(certs, "test-root.pem"), "wb") as f:
        f.write(SERVERS.ca_pem)
    with open(os.path.join(certs, "damaged.pem"), "wb") as f:  # not a certificate: skipped
        f.write(b"-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n")
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(folder, "home"))
    env.pop("ZELK_DEBUG_LOG", None)
    cmd = [emulator, exe, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.NetMain"] + extra + args
    p = subprocess.run(cmd, cwd=os.path.join(folder, "cwd"), env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    out = p.stdout.decode("utf-8", "replace")
    print("== %s (exit %d)\n%s" % (name, p.returncode, out))
    return p.returncode, out


def main():
    global SERVERS
    emulator, exe, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    bench = "--bench" in sys.argv[4:]
    shutil.rmtree(work, ignore_errors=True)
    SERVERS = net_servers.Servers(os.path.join(work, "certs"))
    ports = ["%s=%d" % kv for kv in sorted(SERVERS.ports.items())]
    if bench:
        rc, out = run(emulator, exe, work, "bench", [], ["bench"] + ports, 600)
        return 0 if rc == 0 and "bench done" in out else 1
    failures = 0
    rc, out = run(emulator, exe, work, "direct", ["-Dcom.sun.cldc.io.j2me.socket.buffersize=512"],
                  ["direct"] + ports, 300)
    if rc != 0 or " passed, 0 failed" not in out or "[JAVA]0 passed" in out:
        failures += 1
    for line in ("[PHONE] call +15551234", "platform request: TEL:1 (not for the platform)"):
        if line not in out:
            print("missing from the log: " + line)
            failures += 1
    proxy = ["-Dcom.sun.midp.io.http.proxy=127.0.0.1:%d" % SERVERS.ports["proxy"],
             "-Dcom.sun.midp.io.http.proxy.login=user", "-Dcom.sun.midp.io.http.proxy.password=secret"]
    rc, out = run(emulator, exe, work, "proxy", proxy, ["proxy"] + ports, 300)
    if rc != 0 or " passed, 0 failed" not in out or "[JAVA]0 passed" in out:
        failures += 1
    print("net_vm_test: %d run(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
