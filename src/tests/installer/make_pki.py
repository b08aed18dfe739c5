#!/usr/bin/env python3
"""Makes the signing fixtures of the installer's end-to-end run with the openssl tool: a root
of our own and another root, a signer under each, and from a real suite (its JAD and JAR):
a JAD signed under the root, the same JAD over a JAR with one byte changed, a JAD signed
under the other root, and a JAR whose manifest carries copied signature attributes.

    make_pki.py <suite.jad> <suite.jar> <out folder>
"""
import base64
import os
import subprocess
import sys
import zipfile


def run(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_root(out, name):
    key, pem = os.path.join(out, name + ".key"), os.path.join(out, name + ".pem")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem, "-days", "3650",
        "-subj", "/C=FI/O=Zelk Test/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("x509", "-in", pem, "-outform", "DER", "-out", os.path.join(out, name + ".cer"))
    return key, pem


def make_signer(out, name, root_key, root_pem):
    key, csr, pem = (os.path.join(out, name + e) for e in (".key", ".csr", ".pem"))
    ext = os.path.join(out, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
        "/C=FI/O=Zelk Signer/CN=" + name)
    run("x509", "-req", "-in", csr, "-CA", root_pem, "-CAkey", root_key, "-CAcreateserial", "-out", pem,
        "-days", "365", "-extfile", ext)
    der = os.path.join(out, name + ".der")
    run("x509", "-in", pem, "-outform", "DER", "-out", der)
    with open(der, "rb") as f:
        return key, base64.b64encode(f.read()).decode()


def sign(key, jar_path):
    sig = subprocess.run(["openssl", "dgst", "-sha1", "-sign", key, jar_path], check=True,
                         capture_output=True).stdout
    return base64.b64encode(sig).decode()


def jad(base_lines, jar_name, extra):
    lines = [l for l in base_lines if not l.startswith("MIDlet-Jar-URL:")]
    return "\n".join(lines + ["MIDlet-Jar-URL: " + jar_name] + extra) + "\n"


def main():
    src_jad, src_jar, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    with open(src_jad, encoding="utf-8") as f:
        base = [l.rstrip("\r\n") for l in f if l.strip()]
    with open(src_jar, "rb") as f:
        jar = f.read()
    root_key, root_pem = make_root(out, "root")
    other_key, other_pem = make_root(out, "other-root")
    signer_key, signer_cert = make_signer(out, "signer", root_key, root_pem)
    stranger_key, stranger_cert = make_signer(out, "stranger", other_key, other_pem)

    good = os.path.join(out, "Signed.jar")
    with open(good, "wb") as f:
        f.write(jar)
    good_sig = sign(signer_key, good)
    with open(os.path.join(out, "Signed.jad"), "w") as f:
        f.write(jad(base, "Signed.jar", ["MIDlet-Certificate-1-1: " + signer_cert,
                                          "MIDlet-Jar-RSA-SHA1: " + good_sig]))

    bad = bytearray(jar)
    bad[len(bad) // 2] ^= 1
    with open(os.path.join(out, "Changed.jar"), "wb") as f:
        f.write(bad)
    with open(os.path.join(out, "Changed.jad"), "w") as f:
        f.write(jad(base, "Changed.jar", ["MIDlet-Certificate-1-1: " + signer_cert,
                                           "MIDlet-Jar-RSA-SHA1: " + good_sig]))

    stranger = os.path.join(out, "Stranger.jar")
    with open(stranger, "wb") as f:
        f.write(jar)
    with open(os.path.join(out, "Stranger.jad"), "w") as f:
        f.write(jad(base, "Stranger.jar", ["MIDlet-Certificate-1-1: " + stranger_cert,
                                            "MIDlet-Jar-RSA-SHA1: " + sign(stranger_key, stranger)]))

    # A JAR whose own manifest carries the signature attributes of the good JAD.
    copied = os.path.join(out, "Copied.jar")
    with zipfile.ZipFile(src_jar) as zin, zipfile.ZipFile(copied, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "META-INF/MANIFEST.MF":
                text = data.decode("utf-8").rstrip("\r\n") + "\r\n"
                text += "MIDlet-Certificate-1-1: " + signer_cert + "\r\n"
                text += "MIDlet-Jar-RSA-SHA1: " + good_sig + "\r\n"
                data = text.encode("utf-8")
            zout.writestr(item, data)


if __name__ == "__main__":
    main()
