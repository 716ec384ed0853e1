#!/usr/bin/env bash
# Builds the launcher and runs it under Wine in a fresh test installation: on $DISPLAY when set,
# else on a private Xvfb. Screenshots go to the folder printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(nproc)"
# The host vlmtool makes the demo players' list and save data for the prefix's user.
cmake --preset host >/dev/null
cmake --build build/host -j"$(nproc)" --target vlmtool
SHOTS="${VLM_SCREENSHOT_DIR:-$PWD/build/demo-shots}"
mkdir -p "$SHOTS"
# On the user's display when there is one; the harness always has its own Xvfb for screenshots.
VLM_DEMO_DISPLAY="${DISPLAY:-}" VLM_SCREENSHOT_DIR="$SHOTS" python3 testing/wine/demo.py
echo "screenshots: $SHOTS"
