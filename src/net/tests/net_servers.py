"""Loopback servers for the connection tests: a scripted HTTP/1.1 server, a socket echo
server, TLS servers over certificates made here (a test CA, good, expired, unknown-CA,
IP-only and wildcard certificates, and a server that speaks only TLS 1.0), and a proxy that
answers CONNECT (tunnel, 407, 500) and echoes plain proxied requests. Each server runs on its
own thread on 127.0.0.1 and a port the system picks."""
import datetime
import ipaddress
import os
import socket
import ssl
import threading

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

MAX_REQUEST = 1 << 20


def _name(cn):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])


def _key():
    return rsa.generate_private_key(public_exponent=65537, key_size=2048)


def make_ca(cn, key=None, usages=None):
    """A self-signed CA (a new key unless one is given), with the extended key usages given."""
    key = key or _key()
    now = datetime.datetime.now(datetime.timezone.utc)
    b = (x509.CertificateBuilder().subject_name(_name(cn)).issuer_name(_name(cn))
         .public_key(key.public_key()).serial_number(x509.random_serial_number())
         .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=30))
         .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
         .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True))
    if usages:
        b = b.add_extension(x509.ExtendedKeyUsage(usages), critical=False)
    return key, b.sign(key, hashes.SHA256())


def make_leaf(ca, cn, dns=(), ips=(), expired=False):
    ca_key, ca_cert = ca
    key = _key()
    now = datetime.datetime.now(datetime.timezone.utc)
    start, end = (now - datetime.timedelta(days=400), now - datetime.timedelta(days=300)) if expired else \
        (now - datetime.timedelta(days=1), now + datetime.timedelta(days=30))
    b = (x509.CertificateBuilder().subject_name(_name(cn)).issuer_name(ca_cert.subject)
         .public_key(key.public_key()).serial_number(x509.random_serial_number())
         .not_valid_before(start).not_valid_after(end))
    names = [x509.DNSName(d) for d in dns] + [x509.IPAddress(ipaddress.ip_address(i)) for i in ips]
    if names:
        b = b.add_extension(x509.SubjectAlternativeName(names), critical=False)
    return key, b.sign(ca_key, hashes.SHA256())


def write_pair(folder, name, pair):
    key, cert = pair
    kp = os.path.join(folder, name + ".key")
    cp = os.path.join(folder, name + ".pem")
    with open(kp, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    with open(cp, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    return cp, kp


def _listener():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    return s


def _serve(listener, handler, wrap=None):
    def loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=_guard, args=(conn, handler, wrap), daemon=True).start()
    threading.Thread(target=loop, daemon=True).start()
    return listener.getsockname()[1]


def _guard(conn, handler, wrap):
    try:
        if wrap:
            conn = wrap(conn)
        handler(conn)
    except (OSError, ssl.SSLError, ValueError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def _server_side(ctx):
    """Wraps accepted sockets as the server end of TLS."""
    return lambda conn: ctx.wrap_socket(conn, server_side=True)


def read_request(conn, first=b""):
    """The raw bytes of one request: the head, then a Content-Length or chunked body."""
    data = first
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return data
        data += chunk
        if len(data) > MAX_REQUEST:
            raise ValueError("request too long")
    head, _, body = data.partition(b"\r\n\r\n")
    lower = head.lower()
    if b"transfer-encoding: chunked" in lower:
        while not body.endswith(b"0\r\n\r\n") or not _chunks_complete(body):
            chunk = conn.recv(4096)
            if not chunk:
                break
            body += chunk
            if len(body) > MAX_REQUEST:
                raise ValueError("body too long")
    else:
        length = 0
        for line in head.split(b"\r\n")[1:]:
            k, _, v = line.partition(b":")
            if k.strip().lower() == b"content-length":
                length = int(v.strip())
        while len(body) < length:
            chunk = conn.recv(4096)
            if not chunk:
                break
            body += chunk
    return head + b"\r\n\r\n" + body


def _chunks_complete(body):
    i = 0
    while True:
        nl = body.find(b"\r\n", i)
        if nl < 0:
            return False
        size = int(body[i:nl].split(b";")[0], 16)
        if size == 0:
            return body[nl + 2:nl + 4] == b"\r\n"
        i = nl + 2 + size + 2
        if i > len(body):
            return False


class Http:
    """The scripted HTTP server: the answer is chosen by the request path."""

    def __init__(self, big=256 * 1024):
        self.big = bytes((i * 7) & 0xFF for i in range(big))
        self.last_connect = b""

    def answers(self, path, raw):
        long_line = b"X-Long: " + b"a" * 9000 + b"\r\n"
        many = b"".join(b"X-Many-%d: %s\r\n" % (i, b"b" * 1000) for i in range(80))
        table = {
            b"/echo": b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nContent-Type: text/plain\r\n\r\n" % len(raw) + raw,
            b"/chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
            b"/badchunk": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n",
            b"/eof": b"HTTP/1.0 200 OK\r\nX-Folded: a\r\n\tb\r\nContent-Type : text/plain\r\n\r\nuntil the end",
            b"/continue": b"HTTP/1.1 100 Continue\r\nX-First: 1\r\n\r\nHTTP/1.1 200 Fine\r\nContent-Length: 2\r\n\r\nok",
            b"/short": b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello",
            b"/longline": b"HTTP/1.1 200 OK\r\n" + long_line + b"\r\n",
            b"/manyheaders": b"HTTP/1.1 200 OK\r\n" + many + b"\r\n",
            b"/badlength": b"HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nx",
            b"/noreason": b"HTTP/1.0 204\r\n\r\n",
            b"/notfound": b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
            b"/redirect": b"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n",
            b"/date": b"HTTP/1.1 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\nExpires: junk\r\nX-Int: 42\r\nContent-Length: 0\r\n\r\n",
            b"/big": b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(self.big) + self.big,
            b"/bigchunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + b"".join(
                b"%x\r\n" % len(self.big[i:i + 8192]) + self.big[i:i + 8192] + b"\r\n"
                for i in range(0, len(self.big), 8192)) + b"0\r\n\r\n",
            b"/lastconnect": b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(self.last_connect) + self.last_connect,
        }
        return table.get(path)

    def handle(self, conn):
        raw = read_request(conn)
        line = raw.split(b"\r\n", 1)[0].split(b" ")
        target = line[1] if len(line) > 1 else b"/"
        path = target.split(b"?")[0]
        if path.startswith(b"http://") or path.startswith(b"https://"):
            path = b"/" + path.split(b"/", 3)[3] if path.count(b"/") >= 3 else b"/"
        if path == b"/keepalive":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd")
            conn.settimeout(30)
            try:
                conn.recv(1)  # holds the connection open until the client closes it
            except OSError:
                pass
            return
        answer = self.answers(b"/echo" if path.startswith(b"/echo") else path, raw)
        if answer is None:
            answer = b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"
        conn.sendall(answer)
        try:
            conn.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def echo(conn):
    """Echoes every byte; a first line "BULK n" sends n pattern bytes instead."""
    first = conn.recv(64)
    if first.startswith(b"BULK "):
        n = int(first.split(b"\n")[0][5:])
        conn.sendall(bytes((i * 3) & 0xFF for i in range(n)))
        first = b""
        conn.settimeout(30)
    data = first
    while True:
        if data:
            conn.sendall(data)
        data = conn.recv(4096)
        if not data:
            return


class Servers:
    """Every server of the tests, started on free loopback ports."""

    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        ca = make_ca("Zelk Test Root")
        other = make_ca("Unknown Test Root")
        self.ca_pem = ca[1].public_bytes(serialization.Encoding.PEM)
        self.ca_der = ca[1].public_bytes(serialization.Encoding.DER)
        # The test CA again (same name and key) for code signing only: no TLS anchor.
        self.signing_ca_der = make_ca("Zelk Test Root", ca[0], [ExtendedKeyUsageOID.CODE_SIGNING])[1] \
            .public_bytes(serialization.Encoding.DER)
        certs = {
            "good": make_leaf(ca, "localhost", dns=["localhost"]),
            "expired": make_leaf(ca, "localhost", dns=["localhost"], expired=True),
            "unknown": make_leaf(other, "localhost", dns=["localhost"]),
            "ipsan": make_leaf(ca, "localhost", ips=["127.0.0.1"]),
            "wildcard": make_leaf(ca, "*.b.c", dns=["*.b.c"]),
            "fakecn": make_leaf(ca, "evil.test/CN=localhost", dns=[]),
        }
        self.http = Http()
        self.ports = {"http": _serve(_listener(), self.http.handle), "echo": _serve(_listener(), echo)}
        for name, pair in certs.items():
            cp, kp = write_pair(folder, name, pair)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cp, kp)
            self.ports[name] = _serve(_listener(), self.http.handle, _server_side(ctx))
        cp, kp = os.path.join(folder, "good.pem"), os.path.join(folder, "good.key")
        old = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        old.load_cert_chain(cp, kp)
        old.set_ciphers("DEFAULT:@SECLEVEL=0")
        old.minimum_version = ssl.TLSVersion.TLSv1
        old.maximum_version = ssl.TLSVersion.TLSv1
        self.ports["tls10"] = _serve(_listener(), self.http.handle, _server_side(old))
        self.ports["proxy"] = _serve(_listener(), self.proxy)
        closed = _listener()
        self.ports["closed"] = closed.getsockname()[1]
        closed.close()

    def proxy(self, conn):
        raw = read_request(conn)
        line = raw.split(b"\r\n", 1)[0].split(b" ")
        if line[0] != b"CONNECT":
            if line[1].endswith(b"/lastconnect"):
                raw = self.http.last_connect
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(raw) + raw)
            return
        self.http.last_connect = raw
        host = line[1].rsplit(b":", 1)[0]
        if host == b"deny407.test":
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n")
            return
        if host == b"fail500.test":
            conn.sendall(b"HTTP/1.1 500 Internal Error\r\n\r\n")
            return
        target = self.ports["wildcard"] if host.endswith(b"b.c") else self.ports["good"]
        upstream = socket.create_connection(("127.0.0.1", target))
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")

        def pump(a, b):
            try:
                while True:
                    d = a.recv(16384)
                    if not d:
                        break
                    b.sendall(d)
            except OSError:
                pass
            finally:
                try:
                    b.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
        t = threading.Thread(target=pump, args=(upstream, conn), daemon=True)
        t.start()
        pump(conn, upstream)
        t.join(30)
        upstream.close()
