#!/usr/bin/env python3
"""The local HTTPS game service for the launcher's tests and demo.

Serves, on localhost at the deployment's ServicePort, the maintenance check, the special
information with its banner, the device token API, the login pages with their x-nrvlauth
element, the portal's rotation banner and root page. It makes its own test CA and a server
certificate for DNS:localhost in the state folder (never committed), checks what it receives
and writes every request as one JSON line to <state>/requests.log.

Scenarios are chosen per test through POST /_control/scenario (a JSON object merged into the
current scenario) or --scenario FILE; see README.md."""
import argparse
import html
import json
import os
import random
import secrets
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import receiver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_INI = os.path.join(HERE, "..", "..", "deploy", "local.ini")

MAINTENANCE_MESSAGE = "ただいまメンテナンス中です。終了予定は15:00です。"

DEFAULT_SCENARIO = {
    # normal | maintenance | malformed | nolength | error500
    "maintenance": "normal",
    # banner | small | norel | nodomain | missing-image
    "special": "banner",
    # normal | status:<n> | string12 | empty | html | nolength
    "device": "normal",
    # auto | form | message | makechara | interactive (the page's form must be submitted, see README)
    "login": "auto",
    # attributes merged into the automatic x-nrvlauth element (null removes one)
    "login_attributes": {},
    # attribute order of the element (names not listed follow in their usual order)
    "login_order": [],
    # seconds the login pages hold their reply (the request is logged when it arrives)
    "login_delay": 0,
    # milliseconds every reply waits before it is sent (a player 20-200 ms away from the servers);
    # the control requests are not delayed
    "latency_ms": 0,
    # "" | other | same: the interactive form page carries an iframe whose page holds a result
    # element, served from another origin (the second port) or from the login server itself
    "login_frame": "",
}


def compact(value):
    """JSON as the service writes it: no blanks, non-ASCII as UTF-8."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def png(width, height, seed):
    """A valid RGB PNG of noise (incompressible, so its size follows its dimensions)."""
    rng = random.Random(seed)
    raw = b"".join(b"\x00" + bytes(rng.getrandbits(8) for _ in range(width * 3)) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gradient_png(width, height, top, bottom):
    """A valid RGB PNG of a vertical gradient between two (r, g, b) colours."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        rows.append(b"\x00" + bytes(round(a + (b - a) * t) for a, b in zip(top, bottom)) * width)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def art_banner():
    """The special-information banner: the 652 x 197 picture our art generator draws for the test
    service (banner.png beside the skin it renders into a build tree), else a plain gradient of
    that size."""
    candidates = [os.environ.get("VLM_BANNER_PNG", "")]
    if os.environ.get("VLM_WIN32_BIN"):
        candidates.append(os.path.join(os.environ["VLM_WIN32_BIN"], "..", "resources", "vlm_art", "banner.png"))
    candidates.append(os.path.join(HERE, "..", "..", "build", "win32", "resources", "vlm_art", "banner.png"))
    for path in candidates:
        if path and os.path.isfile(path):
            with open(path, "rb") as f:
                return f.read()
    return gradient_png(652, 197, (12, 26, 54), (122, 63, 58))


BANNER_PNG = art_banner()
SMALL_PNG = png(4, 4, 2)      # well under 1024 bytes


def make_certificates(folder):
    """A test CA and a server certificate for DNS:localhost, made once per state folder."""
    ca, server = os.path.join(folder, "ca.pem"), os.path.join(folder, "server.pem")
    if os.path.exists(ca) and os.path.exists(server):
        return
    run = lambda *args: subprocess.run(["openssl", *args], check=True, capture_output=True)  # noqa: E731
    ca_key, key = os.path.join(folder, "ca.key"), os.path.join(folder, "server.key")
    csr, ext = os.path.join(folder, "server.csr"), os.path.join(folder, "server.ext")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "30",
        "-subj", "/CN=Valmora Online Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", server,
        "-days", "30", "-extfile", ext)
    for p in (csr, ext):
        os.remove(p)


class Service:
    def __init__(self, deploy, state_dir, scenario):
        self.deploy = deploy
        self.port = int(deploy["ServicePort"])
        self.state_dir = state_dir
        self.lock = threading.Lock()
        self.scenario = dict(DEFAULT_SCENARIO)
        self.scenario.update(scenario)
        self.sessions = set()      # session ids the login pages have handed out
        self.devices = {}          # device id -> device token
        self.challenges = {}       # device id -> the easy-play code its last mode-6 page asked for
        self.log_path = os.path.join(state_dir, "requests.log")
        open(self.log_path, "w").close()

    def root(self):
        host = self.deploy["LoginHost"]
        return "https://%s/" % host if self.port == 443 else "https://%s:%d/" % (host, self.port)

    def other_root(self):
        """Another origin on the same host: the second port, where iframes of other sites come from."""
        return "https://%s:%d/" % (self.deploy["LoginHost"], self.port + 1)

    def log(self, entry):
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(compact(entry) + "\n")

    def new_session(self):
        sid = secrets.token_hex(28)
        with self.lock:
            self.sessions.add(sid)
        return sid


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VLMTestService/1"
    service = None  # set by main

    def log_message(self, fmt, *args):  # the request log file replaces stderr chatter
        pass

    # --- plumbing -----------------------------------------------------------------------
    def reply(self, status, body, content_type="application/json; charset=utf-8", length=True, extra=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        # The request is in the log before the client sees the reply, so a test that reads the log
        # right after its request finds it.
        self.log_pending()
        latency = float(self.service.scenario.get("latency_ms") or 0)
        if latency > 0 and not self.path.startswith("/_control/"):
            time.sleep(min(latency, 10000) / 1000.0)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Connection", "close")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:  # chunked, without Content-Length
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(body), 7):
                part = body[i:i + 7]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        self.close_connection = True

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def header(self, name):
        v = self.headers.get(name)
        return v.strip() if v is not None else None

    def log_pending(self):
        entry = getattr(self, "pending_entry", None)
        if entry is not None:
            self.pending_entry = None
            self.service.log(entry)

    def handle_any(self, method):
        svc = self.service
        url = urllib.parse.urlsplit(self.path)
        body = self.read_body()
        entry = {"time": time.time(), "port": self.server.server_address[1], "method": method, "path": url.path,
                 "query": url.query,
                 "agent": self.headers.get("User-Agent"),
                 "headers": {k.lower(): v for k, v in self.headers.items()},
                 "body": body.decode("utf-8", "replace")}
        self.pending_entry = None if url.path.startswith("/_control/") else entry
        try:
            routes = {
                "/smgame/gameRequest/mainte/check": self.mainte_check,
                "/smgame/launcher/special/info": self.special_info,
                "/special/banner.png": lambda e, b, q: self.reply(200, BANNER_PNG, "image/png"),
                "/special/small.png": lambda e, b, q: self.reply(200, SMALL_PNG, "image/png"),
                "/oauth/api/device/create/token": self.device_create,
                "/oauth/api/device/auth": self.device_auth,
                "/oauth/sp/sso/vlmwin/login": self.login_page,
                "/account/app/svc/bridgelogingate": self.login_page,
                "/sc/rotationbanner": self.rotation_banner,
                "/sc/": self.portal_root,
                "/sc/help": self.help_page,
                "/frame/result": self.frame_result,
            }
            if url.path.startswith("/_control/"):
                self.control(url.path, body, entry)
                return
            handler = routes.get(url.path)
            if handler is None:
                entry["outcome"] = "not found"
                self.reply(404, "not found", "text/plain; charset=utf-8")
            else:
                handler(entry, body, urllib.parse.parse_qs(url.query, keep_blank_values=True))
        finally:
            self.log_pending()

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    # --- control ------------------------------------------------------------------------
    def control(self, path, body, entry):
        svc = self.service
        if path == "/_control/scenario" and self.command == "POST":
            change = json.loads(body or b"{}")
            with svc.lock:
                svc.scenario.update(change)
                current = dict(svc.scenario)
            self.reply(200, compact(current))
        elif path == "/_control/reset" and self.command == "POST":
            with svc.lock:
                svc.scenario = dict(DEFAULT_SCENARIO)
                svc.sessions.clear()
                svc.devices.clear()
                svc.challenges.clear()
            open(svc.log_path, "w").close()
            self.reply(200, "{}")
        elif path == "/_control/decode-session":
            # The game's side: which session does an encoded -SessionID= value carry? The
            # current minute and the one before are accepted (a start may cross a minute).
            encoded = body.decode("ascii", "replace").strip()
            now = int(time.time()) // 60
            for minute in (now, now - 1):
                sid = receiver.decode_session_id(encoded, minute, svc.deploy["SessionIdCoderTag"],
                                                 svc.deploy["SessionIdCoderSalt"])
                if sid:
                    known = sid in svc.sessions
                    self.reply(200, compact({"ok": True, "sid": sid, "minute": minute, "known": known}))
                    return
            self.reply(200, compact({"ok": False}))
        elif path == "/_control/state":
            with svc.lock:
                state = {"sessions": sorted(svc.sessions), "devices": dict(svc.devices)}
            self.reply(200, compact(state))
        else:
            self.reply(404, "{}")

    # --- game API server ----------------------------------------------------------------
    def mainte_check(self, entry, body, query):
        svc = self.service
        if self.command == "POST":
            ctype = self.header("Content-Type") or ""
            text = body.decode("ascii", "replace")
            ok = ctype.startswith("application/x-www-form-urlencoded") and text.startswith("nrvlidhash=") \
                and len(text) == len("nrvlidhash=") + 40 and all(c in "0123456789abcdefABCDEF" for c in text[11:])
            if not ok:
                entry["outcome"] = "rejected: id hash"
                self.reply(400, '{"mesg":"bad request","status":"9"}')
                return
            entry["idhash"] = text[11:]
        mode = svc.scenario["maintenance"]
        entry["outcome"] = "maintenance:" + mode
        if mode == "maintenance":
            self.reply(200, compact({"mesg": MAINTENANCE_MESSAGE, "status": "1"}))
        elif mode == "malformed":
            self.reply(200, '{"mesg":"no status here"}')
        elif mode == "nolength":
            self.reply(200, '{"mesg":"","status":"0"}', length=False)
        elif mode == "error500":
            self.reply(500, '{"mesg":"internal error","status":"9"}')
        else:
            self.reply(200, '{"mesg":"","status":"0"}')

    def special_info(self, entry, body, query):
        svc = self.service
        mode = svc.scenario["special"]
        entry["outcome"] = "special:" + mode
        host = svc.deploy["ApiHost"]
        info = {"domain": host, "path": "/special/banner.png", "rel": svc.root() + "sc/special"}
        if mode == "small":
            info["path"] = "/special/small.png"
        elif mode == "norel":
            del info["rel"]
        elif mode == "nodomain":
            del info["domain"]
        elif mode == "missing-image":
            info["path"] = "/special/none.png"
        self.reply(200, compact(info))

    # --- login server: device token API --------------------------------------------------
    def device_reply(self, entry, normal):
        mode = self.service.scenario["device"]
        entry["outcome"] = "device:" + mode
        if mode.startswith("status:"):
            self.reply(200, compact({"status": int(mode[7:])}))
        elif mode == "string12":
            self.reply(200, '{"status":"12"}')
        elif mode == "empty":
            self.reply(200, "{}")
        elif mode == "html":
            self.reply(502, "<html><body>Bad Gateway</body></html>", "text/html")
        elif mode == "nolength":
            self.reply(200, compact(normal), length=False)
        else:
            self.reply(200, compact(normal))

    def device_error(self, entry, status, why):
        entry["outcome"] = "rejected: " + why
        self.reply(200, compact({"status": status}))

    def device_create(self, entry, body, query):
        svc = self.service
        sid, device = self.header("x-cis-sessid"), self.header("x-cis-device-id")
        if not sid or not device:
            return self.device_error(entry, 10001, "missing header")
        if body != b"client_id=vlm_win&platform=PC":
            return self.device_error(entry, 10005, "body")
        if sid not in svc.sessions:
            return self.device_error(entry, 10004, "unknown session")
        if svc.scenario["device"] == "normal":
            token = secrets.token_hex(20)
            with svc.lock:
                svc.devices[device] = token
            entry["device_token"] = token
        else:
            token = "unused"
        self.device_reply(entry, {"status": 0, "device_token": token})

    def device_auth(self, entry, body, query):
        svc = self.service
        device, token = self.header("x-cis-device-id"), self.header("x-cis-device-token")
        if not device or not token:
            return self.device_error(entry, 10001, "missing header")
        if body != b"client_id=vlm_win":
            return self.device_error(entry, 10005, "body")
        with svc.lock:
            known = svc.devices.get(device)
        if known is None:
            return self.device_error(entry, 10010, "unknown device")
        if known != token:
            return self.device_error(entry, 20001, "device token mismatch")
        sid = svc.new_session()
        entry["cis_sessid"] = sid
        self.device_reply(entry, {"status": 0, "cis_sessid": sid})

    # --- login server: pages ---------------------------------------------------------------
    def login_page(self, entry, body, query):
        svc = self.service
        q = {k: v[0] for k, v in query.items()}
        if q.get("client_id") != "vlm_win" or q.get("response_type") != "code" or q.get("redirect_uri") != svc.root():
            entry["outcome"] = "rejected: query"
            self.reply(400, "<html><body>invalid request</body></html>", "text/html; charset=utf-8")
            return
        form = {k: v[0] for k, v in urllib.parse.parse_qs(body.decode("ascii", "replace"), keep_blank_values=True).items()}
        entry["form"] = form
        mode = form.get("vlmmode", "")
        attrs = None
        kind = svc.scenario["login"]
        if kind == "interactive":
            return self.interactive_login(entry, form)
        if self.command == "POST" and mode == "5":
            code = receiver.decipher_code(form.get("code", ""), svc.deploy["TokenCipherKeyPattern"],
                                          form.get("deviceid", ""), form.get("easyplayid", ""))
            if code is None:
                entry["outcome"] = "rejected: code"
                attrs = {"message": "かんたんプレイのコードを確認できませんでした。"}
            else:
                entry["code"] = code
        if attrs is None and kind == "message":
            attrs = {"message": "お知らせがあります。"}
        elif attrs is None and kind == "makechara":
            attrs = {"makechara": "1"}
        elif attrs is None and kind == "auto" and self.command == "POST":
            attrs = self.auto_attributes(mode, entry)
        entry.setdefault("outcome", "login:" + kind)
        element = ""
        if attrs:
            element = "<x-nrvlauth " + " ".join('%s="%s"' % (k, html.escape(str(v))) for k, v in attrs.items()) \
                + "></x-nrvlauth>"
            entry["element"] = attrs
        page = ("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>ログイン</title></head>\n"
                "<body>\n<form method=\"post\" action=\"%s\">\n<input name=\"login_id\"><input name=\"password\" "
                "type=\"password\">\n<button type=\"submit\">ログイン</button>\n</form>\n%s\n</body></html>\n"
                % (html.escape(self.path), element))
        delay = float(svc.scenario.get("login_delay") or 0)
        if delay > 0:
            self.log_pending()
            time.sleep(min(delay, 600))
        self.reply(200, page, "text/html; charset=utf-8")

    def auto_attributes(self, mode, entry):
        svc = self.service
        attrs = {"sid": svc.new_session(), "lang": "ja", "region": "81",
                 "utc": str(int(time.time())) + "123", "mode": mode or "1"}
        if mode == "1":
            attrs.update({"id": secrets.token_hex(16), "off2PlayFlag": "0", "usrtyp": "1"})
        elif mode == "4":
            attrs.update({"supportid": "%08d" % random.randrange(10 ** 8), "replay": "0"})
        for k, v in svc.scenario.get("login_attributes", {}).items():
            if v is None:
                attrs.pop(k, None)
            else:
                attrs[k] = v
        order = [k for k in svc.scenario.get("login_order", []) if k in attrs]
        return {k: attrs[k] for k in order + [k for k in attrs if k not in order]}

    # --- login server as a player meets it (scenario login=interactive) ---------------------
    def interactive_login(self, entry, form):
        """The launcher's request shows a login form that carries the launcher's fields along; the
        result element comes only once the player has submitted that form. A known easy-play
        device is asked for its code (mode 6) instead of getting a new account, and the code the
        launcher posts back (mode 5) must decipher, with the device's token, to the one asked for."""
        svc = self.service
        mode = form.get("vlmmode", "")
        if self.command == "POST" and "login_id" in form:
            if not form["login_id"] or not form.get("password"):
                entry["outcome"] = "login: form incomplete"
                return self.login_form_page(entry, form, "ログインIDとパスワードを入力してください。")
            with svc.lock:
                known = form.get("deviceid") and svc.devices.get(form["deviceid"]) == form.get("easyplayid")
            if mode == "4" and known:
                attrs = self.auto_attributes("6", entry)
                attrs["code"] = "%08d" % random.randrange(10 ** 8)
                with svc.lock:
                    svc.challenges[form["deviceid"]] = attrs["code"]
                entry["outcome"] = "login: code asked"
            else:
                attrs = self.auto_attributes(mode, entry)
                entry["outcome"] = "login: submitted"
            return self.login_result_page(entry, attrs)
        if self.command == "POST" and mode == "5":
            device = form.get("deviceid", "")
            with svc.lock:
                token, asked = svc.devices.get(device), svc.challenges.pop(device, None)
            code = receiver.decipher_code(form.get("code", ""), svc.deploy["TokenCipherKeyPattern"], device,
                                          token or "") if token else None
            if code is None or code != asked:
                entry["outcome"] = "rejected: code"
                return self.login_result_page(entry, {"message": "かんたんプレイのコードを確認できませんでした。"})
            entry["code"] = code
            entry["outcome"] = "login: code accepted"
            return self.login_result_page(entry, self.auto_attributes("5", entry))
        entry["outcome"] = "login: form"
        return self.login_form_page(entry, form)

    HEADINGS = {"1": "新しいプレイヤーを登録します。", "2": "登録済みのアカウントでログインします。",
                "3": "ゲストプレイヤーでログインします。", "4": "かんたんプレイをはじめます。"}

    def login_form_page(self, entry, form, note=""):
        svc = self.service
        carried = "".join('<input type="hidden" name="%s" value="%s">\n' % (k, html.escape(form[k]))
                          for k in ("vlmmode", "id", "deviceid", "easyplayid") if form.get(k))
        frame = ""
        where = svc.scenario.get("login_frame")
        if where in ("other", "same"):
            frame = '<iframe src="%sframe/result"></iframe>\n' % (svc.other_root() if where == "other" else svc.root())
        page = ("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>ログイン</title></head>\n"
                "<body>\n<h1>ヴァルモラ オンライン ログイン</h1>\n<p>%s</p>\n%s"
                # The action is the request's own address, "&" left as it is (as many servers write it).
                "<form method=\"post\" action=\"%s\">\n%s"
                "<p>ログインID <input name=\"login_id\"></p>\n"
                "<p>パスワード <input name=\"password\" type=\"password\"></p>\n"
                "<button type=\"submit\">ログイン</button>\n</form>\n"
                "<p><a href=\"/sc/help\" target=\"_blank\">ログインできない方はこちら</a></p>\n%s</body></html>\n"
                % (html.escape(self.HEADINGS.get(form.get("vlmmode", ""), "ログインしてください。")),
                   "<p>%s</p>\n" % html.escape(note) if note else "", self.path.replace('"', "%22"), carried, frame))
        self.login_reply(page)

    def login_result_page(self, entry, attrs):
        entry["element"] = attrs
        element = "<x-nrvlauth " + " ".join('%s="%s"' % (k, html.escape(str(v))) for k, v in attrs.items()) \
            + "></x-nrvlauth>"
        page = ("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>ログイン</title></head>\n"
                "<body>\n<h1>ヴァルモラ オンライン ログイン</h1>\n<p>ログインしました。ゲームを開始します。</p>\n"
                "%s\n</body></html>\n" % element)
        self.login_reply(page)

    def login_reply(self, page):
        delay = float(self.service.scenario.get("login_delay") or 0)
        if delay > 0:
            self.log_pending()
            time.sleep(min(delay, 600))
        self.reply(200, page, "text/html; charset=utf-8")

    def frame_result(self, entry, body, query):
        """A page meant for an iframe, holding a complete result element of a registered player's
        login with a session the service really handed out: accepted from the wrong origin, it
        would start the game."""
        svc = self.service
        attrs = {"sid": svc.new_session(), "lang": "ja", "region": "81", "utc": str(int(time.time())) + "123",
                 "mode": "2"}
        entry["outcome"] = "frame:result"
        entry["element"] = attrs
        element = "<x-nrvlauth " + " ".join('%s="%s"' % (k, v) for k, v in attrs.items()) + "></x-nrvlauth>"
        self.reply(200, "<!DOCTYPE html>\n<html><body>\n<p>おすすめ情報</p>\n%s\n</body></html>\n" % element,
                   "text/html; charset=utf-8")

    def help_page(self, entry, body, query):
        entry["outcome"] = "portal:help"
        self.reply(200, "<!DOCTYPE html><html><body><h1>ログインできない方へ</h1></body></html>",
                   "text/html; charset=utf-8")

    # --- community portal ------------------------------------------------------------------
    def rotation_banner(self, entry, body, query):
        entry["outcome"] = "portal:rotationbanner"
        self.reply(200, "<!DOCTYPE html><html><body><img src=\"/special/banner.png\" alt=\"banner\"></body></html>",
                   "text/html; charset=utf-8")

    def portal_root(self, entry, body, query):
        entry["outcome"] = "portal:root"
        self.reply(200, "<!DOCTYPE html><html><body><h1>Valmora Online</h1></body></html>", "text/html; charset=utf-8")


def serve(service, cert_dir, port):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(os.path.join(cert_dir, "server.pem"), os.path.join(cert_dir, "server.key"))
    Handler.service = service
    servers = []
    families = [(socket.AF_INET, "127.0.0.1")]
    if socket.has_ipv6:
        families.append((socket.AF_INET6, "::1"))
    # The port after the service's is another origin on the same host (iframes of other sites).
    for listen_port in (port, port + 1):
        for family, address in families:
            cls = type("Server", (ThreadingHTTPServer,), {"address_family": family, "daemon_threads": True})
            try:
                httpd = cls((address, listen_port), Handler)
            except OSError:
                if family == socket.AF_INET:
                    raise
                continue  # no IPv6 loopback here
            httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
            servers.append(httpd)
    for httpd in servers[1:]:
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
    with open(os.path.join(service.state_dir, "ready"), "w") as f:
        f.write(str(port))
    print("game service: https://localhost:%d/ (state %s)" % (port, service.state_dir), flush=True)
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--state", required=True, help="folder for the certificates, the request log and 'ready'")
    ap.add_argument("--ini", default=DEFAULT_INI, help="deployment values (default: deploy/local.ini)")
    ap.add_argument("--port", type=int, help="port (default: ServicePort of the deployment)")
    ap.add_argument("--scenario", help="JSON file with the initial scenario")
    args = ap.parse_args()
    os.makedirs(args.state, exist_ok=True)
    ready = os.path.join(args.state, "ready")
    if os.path.exists(ready):
        os.remove(ready)
    deploy = receiver.read_deploy_ini(args.ini)
    if args.port:
        deploy["ServicePort"] = str(args.port)
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    make_certificates(args.state)
    serve(Service(deploy, args.state, scenario), args.state, int(deploy["ServicePort"]))


if __name__ == "__main__":
    main()
