#!/usr/bin/env python3
"""The production preset refuses the local test values and the placeholders at configure time,
and configures with a deployment file of real-looking values."""
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("VLM_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..")))

REAL_LOOKING = """; made up by the test, shaped like a release machine's file
[Service]
LoginHost=login.valmora-online.jp
ApiHost=api.valmora-online.jp
PortalHost=portal.valmora-online.jp
OfficialHost=www.valmora-online.jp
SupportHost=support.valmora-online.jp
ShortLinkHost=vlm.jp
ServicePort=443

[Program]
StartupTokenKey=41434245
StartupTokenFixed=QX7RT2MW9KPA
DeviceIdSalt=r8T
SessionIdCoderTag=N4C8Q2ZK
SessionIdCoderSalt=pV3u-Hx9eL0a
TokenCipherKeyPattern=Kq81Zr%sWv3Y%sPm4Txo
"""


class ProductionConfigure(unittest.TestCase):
    def configure(self, *extra):
        build = tempfile.mkdtemp(prefix="vlm-prodcfg-")
        self.addCleanup(shutil.rmtree, build, ignore_errors=True)
        r = subprocess.run(["cmake", "--preset", "win32-production", "-B", build, *extra], cwd=SOURCE,
                           capture_output=True, text=True, timeout=600)
        # CMake wraps its messages: compare with the blanks and line breaks made single spaces.
        return r.returncode, " ".join((r.stdout + r.stderr).split())

    def test_refuses_the_local_values_and_the_placeholders(self):
        for name, args in [("local.ini", ["-DVLM_DEPLOY_FILE=" + os.path.join(SOURCE, "deploy", "local.ini")]),
                           ("production.ini placeholder", [])]:
            with self.subTest(name):
                code, out = self.configure(*args)
                self.assertNotEqual(code, 0, out)
                self.assertIn("Production build: the deployment values of", out)
                self.assertIn("are refused", out)
                self.assertIn("is a test or placeholder host", out)
                if name == "local.ini":
                    self.assertIn("LoginHost is a test or placeholder host (localhost)", out)
                    self.assertIn("StartupTokenFixed is the local test service's value", out)
                else:
                    self.assertIn("StartupTokenFixed is a placeholder (CHANGEMEPROD)", out)

    def test_configures_with_real_looking_values(self):
        folder = tempfile.mkdtemp(prefix="vlm-deploy-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "release.ini")
        with open(path, "w", encoding="utf-8") as f:
            f.write(REAL_LOOKING)
        code, out = self.configure("-DVLM_DEPLOY_FILE=" + path)
        self.assertEqual(code, 0, out)
        self.assertNotIn("are refused", out)


if __name__ == "__main__":
    unittest.main()
