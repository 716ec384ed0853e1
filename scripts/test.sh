#!/usr/bin/env bash
# Builds everything and runs every test: host unit tests (ASan + UBSan), the Windows build, the
# Wine tests of the real programs, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS="${VLM_JOBS:-$(nproc)}"

# No room of src/ includes a room above it (the order is written in docs/architecture.md).
python3 scripts/check-rooms.py

cmake --preset host >/dev/null
cmake --build build/host -j"$JOBS"
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$JOBS"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$JOBS"

# Wine tests run one at a time (each has its own prefix and display, but two cores are few).
ctest --test-dir build/host --output-on-failure -j"$JOBS" -LE wine
ctest --test-dir build/host --output-on-failure -L wine
ctest --test-dir build/fuzz --output-on-failure -L fuzz
