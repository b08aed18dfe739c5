"""Players from "http:" locators against a loopback server started here: the in-VM group
MediaHttpTest runs in the device executable under the emulator and must close with
"N passed, 0 failed"; the server checks that every connection the device opened was closed
by the device before its last request, so no failure leaks a connection.
Usage: media_http_test.py EMULATOR EXECUTABLE WORK MEDIA_FOLDER"""
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tests"))
import zelk_runs  # noqa: E402


class Site:
    """What the server gives for each path, and the connections it saw."""

    def __init__(self, media):
        def read(name):
            with open(os.path.join(media, name), "rb") as f:
                return f.read()
        bark = read("bark.wav")
        pattern = read("pattern.mid")
        page = b"<html><body>Not a sound</body></html>\n"
        # path -> (status, content type, body, bytes actually sent or None for all)
        self.paths = {
            "/bark.wav": (200, "audio/x-wav", bark, None),
            "/typed-as-text/bark.wav": (200, "text/plain", bark, None),
            "/pattern.mid": (200, "audio/midi", pattern, None),
            "/page.wav": (200, "text/html", page, None),
            "/cut.wav": (200, "audio/x-wav", bark, 30),
            "/cut.mid": (200, "audio/midi", pattern, 1000),
            "/cut-late.wav": (200, "audio/x-wav", bark, 1200),
        }
        self.lock = threading.Lock()
        self.connections = []  # [path, closed by the client]
        self.requests = []
        self.leaks = None

    def serve(self, conn):
        entry = [None, False]
        with self.lock:
            self.connections.append(entry)
        try:
            conn.settimeout(60)
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    entry[1] = True
                    return
                data += chunk
            path = data.split(b" ", 2)[1].decode("latin-1")
            entry[0] = path
            with self.lock:
                self.requests.append(path)
            if path == "/done.wav":
                self.check_closed(entry)
            status, kind, body, cut = self.paths.get(path, (404, "text/plain", b"", None))
            head = "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" % (
                status, "OK" if status == 200 else "Not Found", kind, len(body))
            conn.sendall(head.encode() + (body if cut is None else body[:cut]))
            if cut is not None:
                # A body cut short: the server goes away mid-transfer.
                conn.shutdown(socket.SHUT_WR)
            while conn.recv(4096):
                pass
            entry[1] = True
        except OSError:
            entry[1] = True
        finally:
            conn.close()

    def check_closed(self, marker):
        """Records the paths whose connections the device still holds open (waits 3 s)."""
        end = time.monotonic() + 3
        while True:
            with self.lock:
                open_ones = [c[0] for c in self.connections if c is not marker and not c[1]]
            if not open_ones or time.monotonic() > end:
                self.leaks = open_ones
                return
            time.sleep(0.05)


def main():
    emulator, exe, work, media = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    site = Site(media)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=site.serve, args=(conn,), daemon=True).start()
    threading.Thread(target=accept, daemon=True).start()
    base = "http://127.0.0.1:%d" % listener.getsockname()[1]
    status, out = z.run(["-Dcom.zelk.vm.startClass=com.zelk.vmtests.Main", "-Dcom.zelk.test.mediaServer=" + base,
                         "MediaHttpTest"], timeout=280, env={"ZELK_AUDIO_SINK": "null"})
    failures = []
    if status != 0:
        failures.append("exit code %s" % status)
    if "[JAVA]0 passed" in out or not any(l.endswith(" passed, 0 failed") for l in out.splitlines()):
        failures.append("the in-VM group did not pass")
    # Files without a known extension are refused before any connection is made.
    for path in ("/song.mp3", "/noname"):
        if path in site.requests:
            failures.append("%s was requested although its type is unknown" % path)
    if site.leaks is None:
        failures.append("the run never reached its last request")
    elif site.leaks:
        failures.append("connections left open by the device: %s" % site.leaks)
    print("requests: %s" % site.requests)
    return zelk_runs.verdict("media_http_test", failures)


if __name__ == "__main__":
    sys.exit(main())
