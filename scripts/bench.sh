#!/usr/bin/env bash
# Builds what the performance figures need (the win32 programs and the host-release benchmarks)
# and measures them side by side: start time and memory of VLMLauncher.exe against the floor
# programs under Wine (the sequential and the concurrent floor, with the service answering after
# 0, 50 and 150 ms; the splash against a bare empty dialog), the exe's size, and the XML,
# configuration-loading and crypto benchmarks. Arguments go to testing/perf/run_perf.py
# (e.g. --pairs 9, --latencies 0,150). The table lands in build/perf/report.md.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${VLM_JOBS:-$(nproc)}"
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$JOBS"
cmake --preset host-release >/dev/null
cmake --build build/host-release -j"$JOBS" --target bench_xml bench_config_loading bench_crypto
python3 testing/perf/run_perf.py "$@"
