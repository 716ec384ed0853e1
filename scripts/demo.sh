#!/usr/bin/env bash
# Builds the launcher and runs it under Wine in a fresh test installation: on $DISPLAY when set,
# else on a private Xvfb. Screenshots go to the folder printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32 >/dev/null
# Everything the demo runs: the launcher, our stand-in programs, the stand-in WebView2 runtime
# (bin/webview2) and vlmtool.exe, which makes the demo players in the prefix.
cmake --build build/win32 -j"$(nproc)"
SHOTS="${VLM_SCREENSHOT_DIR:-$PWD/build/demo-shots}"
mkdir -p "$SHOTS"
# On the user's display when there is one; the harness always has its own Xvfb for screenshots.
VLM_DEMO_DISPLAY="${DISPLAY:-}" VLM_SCREENSHOT_DIR="$SHOTS" python3 testing/wine/demo.py
echo "screenshots: $SHOTS"
