"""Answers of the installer tests' loopback web servers: one reply with its status, type,
extra headers and body, and the reading of a posted body of bounded size."""


def reply(handler, status, kind=None, body=b"", headers=()):
    """Sends status with Content-Type kind (when given), the extra (name, value) headers and body."""
    handler.send_response(status)
    if kind is not None:
        handler.send_header("Content-Type", kind)
    for name, value in headers:
        handler.send_header(name, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    if body:
        handler.wfile.write(body)


def reply_file(handler, entry):
    """404 for no entry, else 200 with the entry's (type, body)."""
    if entry is None:
        reply(handler, 404)
    else:
        reply(handler, 200, entry[0], entry[1])


def read_post(handler, limit=4096):
    """The posted body, at most limit bytes of it."""
    n = int(handler.headers.get("Content-Length", "0"))
    return handler.rfile.read(min(n, limit)) if n > 0 else b""
