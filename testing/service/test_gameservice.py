#!/usr/bin/env python3
"""Checks the local game service itself over HTTPS with its own test CA: the replies of every
scenario, the checks of what it receives, and the receiving side's decoders. Starts the service
unless VLM_SERVICE_STATE names a running one."""
import http.client
import json
import os
import ssl
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import receiver  # noqa: E402
import run_with_service  # noqa: E402

DEPLOY = receiver.read_deploy_ini(os.path.join(HERE, "..", "..", "deploy", "local.ini"))
PORT = int(DEPLOY["ServicePort"])
ROOT = "https://localhost:%d/" % PORT
QUERY = "client_id=vlm_win&redirect_uri=%s&response_type=code" % urllib.parse.quote(ROOT, safe="")
STATE = None


def request(method, path, body=None, headers=None):
    ctx = ssl.create_default_context(cafile=os.path.join(STATE, "ca.pem"))
    conn = http.client.HTTPSConnection("localhost", PORT, context=ctx, timeout=10)
    conn.request(method, path, body=body, headers=headers or {})
    r = conn.getresponse()
    data = r.read()
    conn.close()
    return r, data


def scenario(**change):
    request("POST", "/_control/scenario", json.dumps(change))


def log_entries():
    with open(os.path.join(STATE, "requests.log"), encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class GameServiceTest(unittest.TestCase):
    def setUp(self):
        request("POST", "/_control/reset")

    def test_tls_needs_the_test_ca(self):
        ctx = ssl.create_default_context()  # the system store does not know the test CA
        conn = http.client.HTTPSConnection("localhost", PORT, context=ctx, timeout=10)
        with self.assertRaises(ssl.SSLError):
            conn.request("GET", "/sc/")

    def test_maintenance_scenarios(self):
        r, body = request("GET", "/smgame/gameRequest/mainte/check")
        self.assertEqual(body, b'{"mesg":"","status":"0"}')
        scenario(maintenance="maintenance")
        r, body = request("POST", "/smgame/gameRequest/mainte/check", "nrvlidhash=" + "ab" * 20,
                          {"Content-Type": "application/x-www-form-urlencoded"})
        text = body.decode("utf-8")
        self.assertTrue(text.startswith('{"mesg":"ただいま'))
        self.assertTrue(text.endswith('"status":"1"}'))
        self.assertEqual(log_entries()[-1]["idhash"], "ab" * 20)
        r, body = request("POST", "/smgame/gameRequest/mainte/check", "nrvlidhash=x&evil=1",
                          {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(r.status, 400)
        self.assertEqual(log_entries()[-1]["outcome"], "rejected: id hash")
        scenario(maintenance="nolength")
        r, body = request("GET", "/smgame/gameRequest/mainte/check")
        self.assertIsNone(r.getheader("Content-Length"))
        self.assertEqual(r.getheader("Transfer-Encoding"), "chunked")
        scenario(maintenance="error500")
        r, body = request("GET", "/smgame/gameRequest/mainte/check")
        self.assertEqual(r.status, 500)
        self.assertEqual(int(r.getheader("Content-Length")), len(body))

    def test_special_information_and_banners(self):
        r, body = request("GET", "/smgame/launcher/special/info")
        info = json.loads(body)
        self.assertEqual(info["domain"], "localhost")
        r, banner = request("GET", info["path"])
        self.assertTrue(banner.startswith(b"\x89PNG") and len(banner) > 1024)
        scenario(special="small")
        info = json.loads(request("GET", "/smgame/launcher/special/info")[1])
        self.assertLessEqual(len(request("GET", info["path"])[1]), 1024)
        scenario(special="norel")
        self.assertNotIn("rel", json.loads(request("GET", "/smgame/launcher/special/info")[1]))

    def login(self, form, path="/oauth/sp/sso/vlmwin/login", query=QUERY):
        r, page = request("POST", path + "?" + query, form, {"Content-Type": "application/x-www-form-urlencoded"})
        return r, page.decode("utf-8")

    def test_login_pages_and_device_tokens(self):
        r, page = self.login("vlmmode=4")
        self.assertEqual(r.status, 200)
        self.assertIn("<form", page)
        element = log_entries()[-1]["element"]
        sid = element["sid"]
        self.assertEqual(len(sid), 56)
        # Creating a device token needs a session the login page handed out.
        bad = json.loads(request("POST", "/oauth/api/device/create/token", "client_id=vlm_win&platform=PC",
                                 {"x-cis-sessid": "0" * 56, "x-cis-device-id": "DEV"})[1])
        self.assertEqual(bad["status"], 10004)
        ok = json.loads(request("POST", "/oauth/api/device/create/token", "client_id=vlm_win&platform=PC",
                                {"x-cis-sessid": sid + " ", "x-cis-device-id": "DEV "})[1])
        self.assertEqual(ok["status"], 0)
        token = ok["device_token"]
        for headers, body, status in [
                ({"x-cis-device-id": "DEV", "x-cis-device-token": token}, "client_id=vlm_win", 0),
                ({"x-cis-device-id": "DEV", "x-cis-device-token": "nope"}, "client_id=vlm_win", 20001),
                ({"x-cis-device-id": "OTHER", "x-cis-device-token": token}, "client_id=vlm_win", 10010),
                ({"x-cis-device-id": "DEV"}, "client_id=vlm_win", 10001),
                ({"x-cis-device-id": "DEV", "x-cis-device-token": token}, "client_id=x", 10005)]:
            reply = json.loads(request("POST", "/oauth/api/device/auth", body, headers)[1])
            self.assertEqual(reply["status"], status, headers)
        scenario(device="string12")
        self.assertEqual(request("POST", "/oauth/api/device/auth", "client_id=vlm_win",
                                 {"x-cis-device-id": "DEV", "x-cis-device-token": token})[1], b'{"status":"12"}')

    def test_login_query_is_checked(self):
        r, page = self.login("vlmmode=1", query="client_id=vlm_win&redirect_uri=https%3a%2f%2fevil%2f&response_type=code")
        self.assertEqual(r.status, 400)

    def test_login_scenarios_choose_the_element(self):
        scenario(login_attributes={"mode": "6", "code": "123456", "lang": None}, login_order=["code", "sid"])
        r, page = self.login("vlmmode=2&id=tok", path="/account/app/svc/bridgelogingate")
        self.assertRegex(page, r'<x-nrvlauth code="123456" sid="[0-9a-f]{56}" region=')
        self.assertNotIn(' lang="', page.split("<x-nrvlauth", 1)[1])
        scenario(login="form")
        self.assertNotIn("x-nrvlauth", self.login("vlmmode=1")[1])
        scenario(login="message")
        self.assertIn('<x-nrvlauth message="', self.login("vlmmode=1")[1])

    def test_easy_play_code_is_deciphered_and_checked(self):
        pattern = DEPLOY["TokenCipherKeyPattern"]
        code = receiver.encipher_code("654321", pattern, "DEV", "TOKEN")
        self.login("vlmmode=5&deviceid=DEV&easyplayid=TOKEN&code=" + code)
        self.assertEqual(log_entries()[-1]["code"], "654321")
        tampered = code[:-20] + ("0" if code[-20] != "0" else "1") + code[-19:]
        r, page = self.login("vlmmode=5&deviceid=DEV&easyplayid=TOKEN&code=" + tampered)
        self.assertEqual(log_entries()[-1]["outcome"], "rejected: code")
        self.assertIn('<x-nrvlauth message="', page)
        self.login("vlmmode=5&deviceid=DEV&easyplayid=OTHER&code=" + code)
        self.assertEqual(log_entries()[-1]["outcome"], "rejected: code")

    def test_interactive_login_pages(self):
        """The form first, the result once it is sent; a known device is asked for its code, which
        must come back enciphered with that device's token, once."""
        scenario(login="interactive")
        r, page = self.login("vlmmode=2&id=tok")
        self.assertNotIn("x-nrvlauth", page)
        self.assertIn('<input type="hidden" name="id" value="tok">', page)
        self.assertIn('<a href="/sc/help" target="_blank">', page)
        self.assertIn('action="/oauth/sp/sso/vlmwin/login?%s"' % QUERY, page)
        for fields, outcome in (("login_id=&password=x", "login: form incomplete"),
                                ("login_id=p&password=", "login: form incomplete"),
                                ("login_id=p&password=x", "login: submitted")):
            with self.subTest(fields):
                r, page = self.login("vlmmode=2&id=tok&" + fields)
                self.assertEqual(log_entries()[-1]["outcome"], outcome)
                self.assertEqual("x-nrvlauth" in page, outcome == "login: submitted")
        self.assertEqual(log_entries()[-1]["element"]["mode"], "2")
        # A new easy-play account, then the device registered with its session.
        self.login("vlmmode=4&login_id=p&password=x")
        sid = log_entries()[-1]["element"]["sid"]
        token = json.loads(request("POST", "/oauth/api/device/create/token", "client_id=vlm_win&platform=PC",
                                   {"x-cis-sessid": sid, "x-cis-device-id": "DEV"})[1])["device_token"]
        # Another token for the same id is no known device: a new account again.
        self.login("vlmmode=4&deviceid=DEV&easyplayid=nope&login_id=p&password=x")
        self.assertEqual(log_entries()[-1]["element"]["mode"], "4")
        self.login("vlmmode=4&deviceid=DEV&easyplayid=%s&login_id=p&password=x" % token)
        asked = log_entries()[-1]["element"]
        self.assertEqual((asked["mode"], len(asked["code"])), ("6", 8))
        pattern = DEPLOY["TokenCipherKeyPattern"]
        wrong = receiver.encipher_code(asked["code"][::-1] if asked["code"] != asked["code"][::-1] else "x",
                                       pattern, "DEV", token)
        right = receiver.encipher_code(asked["code"], pattern, "DEV", token)
        # A wrong code uses up the question; the right one then finds none.
        r, page = self.login("vlmmode=5&deviceid=DEV&easyplayid=%s&code=%s" % (token, wrong))
        self.assertEqual(log_entries()[-1]["outcome"], "rejected: code")
        self.assertIn('<x-nrvlauth message="', page)
        self.login("vlmmode=5&deviceid=DEV&easyplayid=%s&code=%s" % (token, right))
        self.assertEqual(log_entries()[-1]["outcome"], "rejected: code")
        self.login("vlmmode=4&deviceid=DEV&easyplayid=%s&login_id=p&password=x" % token)
        right = receiver.encipher_code(log_entries()[-1]["element"]["code"], pattern, "DEV", token)
        r, page = self.login("vlmmode=5&deviceid=DEV&easyplayid=%s&code=%s" % (token, right))
        entry = log_entries()[-1]
        self.assertEqual((entry["outcome"], entry["element"]["mode"]), ("login: code accepted", "5"))
        self.assertRegex(page, r'<x-nrvlauth sid="[0-9a-f]{56}" ')

    def test_iframe_result_from_another_origin(self):
        scenario(login="interactive", login_frame="other")
        page = self.login("vlmmode=2&id=tok")[1]
        self.assertIn('<iframe src="https://localhost:%d/frame/result"></iframe>' % (PORT + 1), page)
        ctx = ssl.create_default_context(cafile=os.path.join(STATE, "ca.pem"))
        conn = http.client.HTTPSConnection("localhost", PORT + 1, context=ctx, timeout=10)
        conn.request("GET", "/frame/result")
        frame = conn.getresponse().read().decode("utf-8")
        conn.close()
        entry = log_entries()[-1]
        self.assertEqual((entry["port"], entry["outcome"]), (PORT + 1, "frame:result"))
        self.assertIn('<x-nrvlauth sid="%s" ' % entry["element"]["sid"], frame)
        self.assertIn(entry["element"]["sid"], json.loads(request("GET", "/_control/state")[1])["sessions"])
        scenario(login_frame="same")
        self.assertIn('<iframe src="%sframe/result">' % ROOT, self.login("vlmmode=2&id=tok")[1])

    def test_session_ids_decode_with_the_minute(self):
        self.login("vlmmode=1")
        sid = log_entries()[-1]["element"]["sid"]
        tag, salt = DEPLOY["SessionIdCoderTag"], DEPLOY["SessionIdCoderSalt"]
        minute = int(time.time()) // 60
        reply = json.loads(request("POST", "/_control/decode-session", receiver.encode_session_id(sid, minute, tag, salt))[1])
        self.assertEqual((reply["ok"], reply["sid"], reply["known"]), (True, sid, True))
        stale = receiver.encode_session_id(sid, minute - 5, tag, salt)
        self.assertFalse(json.loads(request("POST", "/_control/decode-session", stale)[1])["ok"])

    def test_portal_pages(self):
        self.assertEqual(request("GET", "/sc/")[0].status, 200)
        self.assertIn(b"<img", request("GET", "/sc/rotationbanner")[1])


if __name__ == "__main__":
    if not os.environ.get("VLM_SERVICE_STATE"):
        import subprocess
        sys.exit(subprocess.call([sys.executable, os.path.join(HERE, "run_with_service.py"), "--",
                                  sys.executable, os.path.abspath(__file__)] + sys.argv[1:]))
    STATE = os.environ["VLM_SERVICE_STATE"]
    unittest.main()
