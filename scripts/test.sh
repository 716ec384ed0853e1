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

# A test that hangs fails by name after ten minutes instead of holding up the whole run.
ctest --test-dir build/host --output-on-failure -j"$JOBS" -LE wine --timeout 600

# Wine tests: each class has its own prefix and display, and mostly waits for the programs. They
# run in two lanes side by side, each in a network namespace of its own so that each lane's local
# game service has the loopback ports to itself; one lane only where namespaces cannot be made.
HEAVY='wine_test_visual|wine64_'
if [ "${VLM_WINE_LANES:-2}" = 2 ] && unshare -n true 2>/dev/null && command -v ip >/dev/null; then
  LOGS="$(mktemp -d)"
  lane() {  # name, then the ctest selection
    local name="$1"; shift
    unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
      ctest --test-dir build/host --output-on-failure -L wine "$@" >"$LOGS/$name.log" 2>&1
  }
  lane heavy -R "$HEAVY" & heavy=$!
  sleep 15   # the first lane makes the template prefix
  lane rest -E "$HEAVY" & rest=$!
  status=0
  wait "$heavy" || status=1
  wait "$rest" || status=1
  cat "$LOGS/heavy.log" "$LOGS/rest.log"
  rm -rf "$LOGS"
  [ "$status" = 0 ] || { echo "Wine tests failed"; exit 1; }
else
  ctest --test-dir build/host --output-on-failure -L wine
fi
ctest --test-dir build/fuzz --output-on-failure -L fuzz
