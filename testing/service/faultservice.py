#!/usr/bin/env python3
"""A hostile stand-in for the game service: HTTPS listeners on loopback that misbehave in one
way each, for the tests of the launcher's request limits.

    faultservice.py --state DIR --fault NAME --port N     one fault on one port (the launcher's)
    faultservice.py --state DIR --all                     every fault, each on a port of its own

DIR holds the test CA the clients trust (ca.pem and ca.key, as the game service makes them; made
here when missing). The listeners get certificates made from it for DNS:localhost and
IP:127.0.0.1, except the two certificate faults. When every listener is up, DIR/faults.json maps
each fault to its port; every request that reaches HTTP is written as one JSON line to
DIR/faults.log (fault, host header, request line, time); a connection
that ends without a request is written too (fault, tls, time), so a test can tell what a client used.

Faults (each first reads the whole request, except where the TLS handshake already fails):
  normal           a correct maintenance reply (the control case)
  hang             accepts and never answers
  trickle          headers at once, then the body one byte a second
  trickle-headers  the whole reply, status line first, one byte a second
  reset            announces 5000 bytes, sends 100, then resets the connection
  huge             announces and streams a 100 MB body
  redirect         302 to https://127.0.0.1:<same port>/... with a correct body; the target
                   (Host 127.0.0.1) answers a correct maintenance reply, so a client that follows
                   the redirect or takes the 3xx body would succeed
  garbage          random bytes instead of HTTP, then holds the connection open
  untrusted        a certificate for localhost from a CA nobody trusts, then a correct reply
  wrongname        a certificate for another host name from the trusted CA, then a correct reply
"""
import argparse
import json
import os
import random
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

FAULTS = ["normal", "hang", "trickle", "trickle-headers", "reset", "huge", "redirect", "garbage",
          "untrusted", "wrongname"]
GOOD_BODY = b'{"mesg":"","status":"0"}'
HOLD_SECONDS = 40


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_ca(folder, name):
    ca, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    if not (os.path.exists(ca) and os.path.exists(key)):
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", ca, "-days", "30",
                "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return ca, key


def make_leaf(folder, name, ca, ca_key, san):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    if os.path.exists(cert) and os.path.exists(key):
        return cert, key
    csr, ext = os.path.join(folder, name + ".csr"), os.path.join(folder, name + ".ext")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + san.split(":")[1])
    with open(ext, "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n" % san)
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
            "-days", "30", "-extfile", ext)
    for p in (csr, ext):
        os.remove(p)
    return cert, key


def contexts(state):
    """The TLS contexts: good (trusted CA, localhost and 127.0.0.1), untrusted, wrongname."""
    folder = os.path.join(state, "faults")
    os.makedirs(folder, exist_ok=True)
    ca, ca_key = os.path.join(state, "ca.pem"), os.path.join(state, "ca.key")
    if not (os.path.exists(ca) and os.path.exists(ca_key)):
        ca, ca_key = make_ca(state, "ca")
    other_ca, other_key = make_ca(folder, "untrusted-ca")
    leafs = {
        "good": make_leaf(folder, "good", ca, ca_key, "DNS:localhost,IP:127.0.0.1"),
        "untrusted": make_leaf(folder, "untrusted", other_ca, other_key, "DNS:localhost,IP:127.0.0.1"),
        "wrongname": make_leaf(folder, "wrongname", ca, ca_key, "DNS:wronghost.invalid"),
    }
    out = {}
    for name, (cert, key) in leafs.items():
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(cert, key)
        out[name] = ctx
    return out


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        open(path, "w").close()

    def write(self, entry):
        entry = dict(entry, time=time.time())
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def read_request(conn):
    """The request's head and body; None when the client went away first."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
        if len(data) > 65536:
            return None
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        k, _, v = line.partition(":")
        headers[k.strip().lower()] = v.strip()
    want = int(headers.get("content-length") or 0)
    while len(body) < want:
        chunk = conn.recv(4096)
        if not chunk:
            break
        body += chunk
    return lines[0], headers


def reply(body, status="200 OK", extra=""):
    return (("HTTP/1.1 %s\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: %d\r\n%s"
             "Connection: close\r\n\r\n") % (status, len(body), extra)).encode("ascii") + body


def hold(conn, seconds=HOLD_SECONDS):
    """Keeps the connection open until the client closes it (or the time is up)."""
    conn.settimeout(0.5)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            if conn.recv(4096) == b"":
                return
        except (socket.timeout, ssl.SSLWantReadError):
            continue
        except OSError:
            return


def trickle(conn, data, pause=1.0):
    for i in range(len(data)):
        conn.sendall(data[i:i + 1])
        time.sleep(pause)


def serve_connection(fault, raw, ctxs, log, port):
    ctx = ctxs.get(fault, ctxs["good"])
    try:
        conn = ctx.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError) as e:
        log.write({"fault": fault, "tls": "refused by the client", "error": str(e)[:200]})
        raw.close()
        return
    try:
        conn.settimeout(30)
        req = read_request(conn)
        if req is None:
            log.write({"fault": fault, "tls": "closed without a request"})
            return
        line, headers = req
        host = headers.get("host", "")
        log.write({"fault": fault, "host": host, "request": line})
        if fault == "redirect" and host.startswith("127.0.0.1"):
            conn.sendall(reply(GOOD_BODY))
        elif fault in ("normal", "untrusted", "wrongname"):
            conn.sendall(reply(GOOD_BODY))
        elif fault == "hang":
            hold(conn)
        elif fault == "trickle":
            conn.sendall(reply(GOOD_BODY)[:-len(GOOD_BODY)])
            trickle(conn, GOOD_BODY)
        elif fault == "trickle-headers":
            trickle(conn, reply(GOOD_BODY))
        elif fault == "reset":
            conn.sendall(("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n"
                          "Connection: close\r\n\r\n").encode("ascii") + b"{" + b" " * 99)
            time.sleep(0.3)
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raw.close()
            return
        elif fault == "huge":
            size = 100 * 1024 * 1024
            conn.sendall(("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                          "Connection: close\r\n\r\n" % size).encode("ascii"))
            block = b"0" * 65536
            for _ in range(size // len(block)):
                conn.sendall(block)
        elif fault == "redirect":
            location = "https://127.0.0.1:%d/smgame/gameRequest/mainte/check" % port
            conn.sendall(reply(GOOD_BODY, "302 Found", "Location: %s\r\n" % location))
            hold(conn, 5)
        elif fault == "garbage":
            conn.sendall(bytes(random.Random(7).getrandbits(8) for _ in range(4096)))
            hold(conn)
        try:
            conn.close()
        except OSError:
            pass
    except (OSError, ssl.SSLError):
        pass


def listen(port):
    """Sockets on 127.0.0.1 and (when there is one) ::1 at the port; port 0 picks a free one."""
    socks = []
    s4 = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s4.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s4.bind(("127.0.0.1", port))
    s4.listen(16)
    socks.append(s4)
    port = s4.getsockname()[1]
    if socket.has_ipv6:
        try:
            s6 = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
            s6.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s6.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            s6.bind(("::1", port))
            s6.listen(16)
            socks.append(s6)
        except OSError:
            pass
    return socks, port


def accept_loop(sock, fault, ctxs, log, port):
    while True:
        try:
            raw, _ = sock.accept()
        except OSError:
            return
        threading.Thread(target=serve_connection, args=(fault, raw, ctxs, log, port), daemon=True).start()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--state", required=True)
    ap.add_argument("--fault", choices=FAULTS)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--all", action="store_true", help="every fault, each on a free port")
    args = ap.parse_args()
    if not args.all and not args.fault:
        ap.error("--fault NAME or --all")
    os.makedirs(args.state, exist_ok=True)
    ready = os.path.join(args.state, "faults.json")
    if os.path.exists(ready):
        os.remove(ready)
    ctxs = contexts(args.state)
    log = Log(os.path.join(args.state, "faults.log"))
    ports = {}
    for fault in (FAULTS if args.all else [args.fault]):
        socks, port = listen(0 if args.all else args.port)
        ports[fault] = port
        for s in socks:
            threading.Thread(target=accept_loop, args=(s, fault, ctxs, log, port), daemon=True).start()
    with open(ready + ".tmp", "w") as f:
        json.dump(ports, f)
    os.replace(ready + ".tmp", ready)
    print("fault service: %s" % json.dumps(ports), flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
