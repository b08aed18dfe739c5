"""Runs the connection tests of the in-VM suite against loopback servers started here: the
device executable under the emulator, once with direct connections, once through a proxy the
options name and once through the same proxy named by the host's http_proxy variable, each
expected to close with "N passed, 0 failed"; then one short run for each row of the trust
table, the test CA placed in one store location, expecting the trust the row gives. With --bench it prints the HTTP and HTTPS
download rates instead. Usage: net_vm_test.py EMULATOR EXECUTABLE WORK [--bench]"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import net_servers  # noqa: E402
from zelk_runs import PROXY_VARIABLES  # noqa: E402


def run(emulator, exe, work, name, extra, args, timeout, host_env=None, root_certs=True):
    folder = os.path.join(work, name)
    root = os.path.join(folder, "root")
    certs = os.path.join(root, "Windows", "certs", "Root")
    os.makedirs(certs, exist_ok=True)
    os.makedirs(os.path.join(folder, "cwd"), exist_ok=True)
    if root_certs:
        with open(os.path.join(certs, "test-root.pem"), "wb") as f:
            f.write(SERVERS.ca_pem)
        with open(os.path.join(certs, "damaged.pem"), "wb") as f:  # not a certificate: skipped
            f.write(b"-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n")
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(folder, "home"))
    env.pop("ZELK_DEBUG_LOG", None)
    # The host's proxy variables become the runtime's proxy: only the runs that ask for one
    # get one.
    for variable in PROXY_VARIABLES:
        env.pop(variable, None)
    env.update(host_env or {})
    cmd = [emulator, exe, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.NetMain"] + extra + args
    p = subprocess.run(cmd, cwd=os.path.join(folder, "cwd"), env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    out = p.stdout.decode("utf-8", "replace")
    print("== %s (exit %d)\n%s" % (name, p.returncode, out))
    return p.returncode, out


# Where the test CA lies in each trust run, and the reason the request to the good server
# then fails with (0: it is trusted). The manager's certificate folders hold DER ".cer" files;
# the platform stores "Root" and "My" hold PEM or DER files; every root of the TLS store
# anchors trust, "My" as much as "Root", unless its extended key usage leaves out server
# authentication.
TRUST_TABLE = [
    ("device-folder", [("certs/DEVICE/ca.cer", "der")], 0),
    ("wim-folder", [("certs/SIM/WIM/trustedCertificates/ca.cer", "der")], 0),
    ("root-store", [("certs/Root/ca.pem", "pem")], 0),
    ("my-store", [("certs/My/ca.pem", "pem")], 0),
    ("none", [], 8),
    ("signing-only", [("certs/DEVICE/ca.cer", "signing")], 8),
    ("pem-as-cer", [("certs/DEVICE/ca.cer", "pem")], 8),
]


def trust_table(emulator, exe, work, ports):
    """One run a row of TRUST_TABLE: the number of rows whose trust differs."""
    failures = 0
    for name, files, want in TRUST_TABLE:
        folder = os.path.join(work, "trust-" + name)
        windows = os.path.join(folder, "root", "Windows")
        for path, form in files:
            os.makedirs(os.path.dirname(os.path.join(windows, path)), exist_ok=True)
            data = {"der": SERVERS.ca_der, "pem": SERVERS.ca_pem, "signing": SERVERS.signing_ca_der}[form]
            with open(os.path.join(windows, path), "wb") as f:
                f.write(data)
        rc, out = run(emulator, exe, work, "trust-" + name, [], ["trust"] + ports, 120, root_certs=False)
        if rc != 0 or ("[JAVA]trust: %d\n" % want) not in out:
            print("trust row %s: expected reason %d" % (name, want))
            failures += 1
    return failures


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
    # The phone call is simulated hardware: it is heard of only under the device trace.
    rc, out = run(emulator, exe, work, "direct", ["-Dcom.sun.cldc.io.j2me.socket.buffersize=512"],
                  ["direct"] + ports, 300, {"ZELK_DEVICE_TRACE": "1"})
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
    # The same proxy named only by the host's environment, its credentials in the URL.
    host_proxy = {"http_proxy": "http://user:secret@127.0.0.1:%d/" % SERVERS.ports["proxy"]}
    rc, out = run(emulator, exe, work, "host-proxy", [], ["proxy"] + ports, 300, host_proxy)
    if rc != 0 or " passed, 0 failed" not in out or "[JAVA]0 passed" in out:
        failures += 1
    failures += trust_table(emulator, exe, work, ports)
    print("net_vm_test: %d run(s) failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
