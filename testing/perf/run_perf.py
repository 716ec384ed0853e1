#!/usr/bin/env python3
"""The launcher's performance figures, measured side by side in one run:

  (a) start to main window shown: VLMLauncher.exe in start state 6 (no splash, ready at once)
      against vlmfloor.exe, a bare program that makes the same service requests one after the
      other and then shows an empty dialog (the sequential floor), and vlmfloor-concurrent.exe,
      which sends them at once (the true floor); runs in one prefix, rotating which goes first,
      at each service latency (--latencies, default 0, 50 and 150 ms before every reply); the
      median of the per-run ratios (goals: <= 1.0x the sequential floor at 0 ms, <= 0.8x it at
      150 ms, <= 1.15x the concurrent floor at 150 ms);
  (b) peak working set in ready mode against the sequential floor's, at 0 ms (goal <= floor +
      10 MiB);
  (e) time to the first picture: an ordinary start (state 0) to its splash shown, against
      vlmfloor-bare.exe's empty dialog, no requests (goal <= 1.2x);
  (c) the size of VLMLauncher.exe with the art (goal <= 4 MiB);
  (d) the XML, configuration-loading and crypto benchmarks (Google Benchmark, host release),
      with their ratios against their peers and goals.

Times are taken inside the prefix by vlmdriver.exe launch-and-wait: from just before the process
is created to its visible top-level window of the class, polled every millisecond.

    python3 testing/perf/run_perf.py [--pairs 5] [--latencies 0,50,150] [--settle 3] [--no-bench] [--no-wine]

The prefix has no stand-in WebView2 runtime: the launcher takes the Internet Explorer control,
as on a PC without the runtime.

Needs the win32 build (build/win32/bin) and, for (d), the host-release build; scripts/bench.sh
builds both and runs this. Prints a table and writes it to build/perf/report.md."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "testing", "wine"))
import vlmwine  # noqa: E402

MIB = 1024 * 1024
LAUNCHER = ("VLMLauncher.exe", "VLMLauncher.MainWindow")
FLOOR = ("vlmfloor.exe", "VLMFloor.Window")
FLOOR_CONCURRENT = ("vlmfloor-concurrent.exe", "VLMFloor.Window")
BARE = ("vlmfloor-bare.exe", "VLMFloor.Window")
SPLASH = ("VLMLauncher.exe", "#32770")  # an ordinary start: the splash is its first window
BENCH_DIR = os.path.join(SOURCE_DIR, "build", "host-release", "bench")


# -- Wine: start time and memory ---------------------------------------------------------------

def open_session(wait_s=900):
    """A Wine session with the local service. The service's port is fixed, so while another
    test holds it we wait for it to be free."""
    deadline = time.monotonic() + wait_s
    while True:
        try:
            return vlmwine.WineSession(service=True)
        except RuntimeError as e:
            if "Address already in use" not in str(e) or time.monotonic() > deadline:
                raise
            print("the service port is in use (another Wine test?); waiting...", flush=True)
            time.sleep(10)


def parse_fields(lines):
    out = {}
    for line in lines:
        if "\t" in line:
            k, v = line.split("\t", 1)
            out[k.strip()] = v.strip()
    return out


class Runner:
    def __init__(self, wine, settle):
        self.wine = wine
        self.settle = settle

    def once(self, which):
        """One start of the launcher or the floor program: ms to the window shown and peak
        working set after settling; None when the run failed."""
        exe, cls = which
        args = []
        if which is LAUNCHER:
            args = ["-StartupToken=" + self.wine.token(), "-EndStateLabel=6"]
        elif which is SPLASH:
            args = ["-StartupToken=" + self.wine.token()]
        if which is SPLASH:
            # Only the splash's time counts: the launcher is ended once it is shown (closing the
            # splash does not end it, so the driver ends the process after a short wait).
            cmd = ["launch-and-wait", cls, "--timeout", "8", "--close", exe] + args
            try:
                r = self.wine.run("vlmdriver.exe", *cmd, timeout=60)
            except subprocess.TimeoutExpired:
                self.reset()
                return None
            f = parse_fields(r.stdout.splitlines())
            self.end_strays()
            if "shown_ms" not in f:
                print("  splash: failed (%s)" % r.stdout.strip().replace("\n", " | "), flush=True)
                return None
            return {"ms": float(f["shown_ms"]), "peak_ws": 0, "ws_shown": 0, "exit": "ended"}
        cmd = ["launch-and-wait", cls, "--timeout", "60", "--settle", str(self.settle), "--close", exe] + args
        try:
            r = self.wine.run("vlmdriver.exe", *cmd, timeout=60 + self.settle + 60 + 30)
        except subprocess.TimeoutExpired:
            print("  %s: the driver did not answer; ending the prefix's programs" % exe, flush=True)
            self.reset()
            return None
        f = parse_fields(r.stdout.splitlines())
        if r.returncode != 0 or "shown_ms" not in f:
            print("  %s: failed (%s)" % (exe, r.stdout.strip().replace("\n", " | ")), flush=True)
            self.reset()
            return None
        if f.get("exit") != "0":
            # The floor program ends with 1 or 2 when its requests failed, the launcher with the
            # step that ended it: such a start did not do the work being measured.
            print("  %s: ended with %s; run not counted" % (exe, f.get("exit")), flush=True)
            return None
        return {"ms": float(f["shown_ms"]), "peak_ws": int(f.get("peak_ws", "0")),
                "ws_shown": int(f.get("ws_shown", "0")), "exit": f.get("exit", "?")}

    def end_strays(self):
        """Ends what an ordinary start left running (the update program it started)."""
        code, lines = self.wine.driver("windows")
        for line in lines:
            fields = line.split("\t")
            if len(fields) >= 2 and fields[1] in ("VLMLauncher.MainWindow",):
                self.wine.driver("send", fields[0], "0x10", "0", "0")
        time.sleep(0.5)

    def reset(self):
        subprocess.run(["wineserver", "-k"], env=self.wine.env, capture_output=True, timeout=60)
        time.sleep(1)
        self.warm_up()

    def warm_up(self):
        # The first starts in a prefix load Wine's DLLs cold, and the launcher's very first start
        # runs the first-run configuration tool; neither belongs to the figures.
        for which in (FLOOR, LAUNCHER, FLOOR, LAUNCHER):
            exe, cls = which
            args = ["-StartupToken=" + self.wine.token(), "-EndStateLabel=6"] if which is LAUNCHER else []
            try:
                self.wine.run("vlmdriver.exe", "launch-and-wait", cls, "--timeout", "90", "--settle", "1", "--close",
                              exe, *args, timeout=240)
            except subprocess.TimeoutExpired:
                pass


def measure_wine(pairs, settle, latencies):
    wine = open_session()
    try:
        for which in (FLOOR, FLOOR_CONCURRENT, BARE):
            shutil.copy(os.path.join(vlmwine.WIN32_BIN, which[0]), os.path.join(wine.launcher_dir, which[0]))
        runner = Runner(wine, settle)
        print("warming up the prefix...", flush=True)
        runner.warm_up()
        by_latency = {}
        for latency in latencies:
            wine.service_control({"latency_ms": latency})
            results = []
            attempts = 0
            programs = (LAUNCHER, FLOOR, FLOOR_CONCURRENT)
            while len(results) < pairs and attempts < pairs * 3:
                attempts += 1
                if wine.service.poll() is not None:
                    raise RuntimeError("the local game service ended during the run")
                k = len(results) % 3
                order = programs[k:] + programs[:k]
                got = {}
                for which in order:
                    got[which] = runner.once(which)
                    if got[which] is None:
                        break
                if any(v is None for v in got.values()) or len(got) < 3:
                    continue
                launcher, floor, concurrent = got[LAUNCHER], got[FLOOR], got[FLOOR_CONCURRENT]
                results.append({"first": order[0][0], "launcher": launcher, "floor": floor, "concurrent": concurrent,
                                "ratio": launcher["ms"] / floor["ms"],
                                "ratio_concurrent": launcher["ms"] / concurrent["ms"]})
                print("%d ms, run %d (%s first): launcher %.0f ms, floor %.0f ms (%.2f), concurrent floor %.0f ms "
                      "(%.2f); peak WS %.1f / %.1f MiB" % (
                          latency, len(results), order[0][0], launcher["ms"], floor["ms"], launcher["ms"] / floor["ms"],
                          concurrent["ms"], launcher["ms"] / concurrent["ms"], launcher["peak_ws"] / MIB,
                          floor["peak_ws"] / MIB), flush=True)
            by_latency[latency] = results
        wine.service_control({"latency_ms": 0})
        splash = []
        attempts = 0
        while len(splash) < pairs and attempts < pairs * 3:
            attempts += 1
            order = (SPLASH, BARE) if len(splash) % 2 == 0 else (BARE, SPLASH)
            got = {w: runner.once(w) for w in order}
            if any(v is None for v in got.values()):
                continue
            splash.append({"splash": got[SPLASH]["ms"], "bare": got[BARE]["ms"],
                           "ratio": got[SPLASH]["ms"] / got[BARE]["ms"]})
            print("splash %.0f ms, bare dialog %.0f ms (%.2f)" % (got[SPLASH]["ms"], got[BARE]["ms"],
                                                                   got[SPLASH]["ms"] / got[BARE]["ms"]), flush=True)
        requests = [e.get("path", "") for e in wine.service_log()]
        return by_latency, splash, requests
    finally:
        wine.close()


# -- benchmarks --------------------------------------------------------------------------------

def run_bench(name):
    path = os.path.join(BENCH_DIR, name)
    if not os.path.exists(path):
        return None
    r = subprocess.run([path, "--benchmark_format=json", "--benchmark_repetitions=3",
                        "--benchmark_report_aggregates_only=true"],
                       capture_output=True, text=True, timeout=1200, cwd=SOURCE_DIR)
    if r.returncode != 0:
        print("%s failed: %s" % (name, r.stderr.strip()[-500:]), flush=True)
        return None
    data = json.loads(r.stdout)
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            times[b["run_name"]] = b["real_time"] * scale  # milliseconds
    return times


def bench_rows():
    """(what, ours, peer, ratio, goal, verdict) rows of the three benchmark programs."""
    rows = []
    xml = run_bench("bench_xml")
    if xml:
        for i, label in enumerate(("environment option file", "key configuration (~4,000 params)",
                                   "key configuration, Japanese values")):
            for op, goal in (("Read", 2.0), ("Write", None)):
                ours, peer = xml.get("Ours%s/%d" % (op, i)), xml.get("Pugi%s/%d" % (op, i))
                if ours and peer:
                    rows.append(("XML %s: %s" % (op.lower(), label), fmt_ms(ours), fmt_ms(peer) + " (pugixml)",
                                 "%.2f×" % (ours / peer), "≤ %g×" % goal if goal else "",
                                 verdict(ours / peer, goal)))
    else:
        rows.append(("XML benchmark", "not built", "", "", "", ""))
    crypto = run_bench("bench_crypto")
    if crypto:
        names = {"Md5": "MD5", "Sha1": "SHA-1", "BlowfishCbc": "Blowfish-CBC"}
        for algo in ("Md5", "Sha1", "BlowfishCbc"):
            ours, peer = crypto.get("Ours_" + algo), crypto.get("OpenSsl_" + algo)
            if ours and peer:
                rows.append(("%s, 1 MiB" % names[algo], fmt_ms(ours), fmt_ms(peer) + " (OpenSSL)",
                             "%.2f×" % (ours / peer), "≤ 3×", verdict(ours / peer, 3.0)))
    else:
        rows.append(("crypto benchmark", "not built", "", "", "", ""))
    config = run_bench("bench_config_loading")
    if config:
        up, old = config.get("BM_LoadUpgradedFiles"), config.get("BM_LoadOldFiles")
        if up and old:
            rows.append(("Configuration loading, 9 players, current files", fmt_ms(up), "", "", "≤ 5 ms",
                         verdict(up, 5.0)))
            rows.append(("Configuration loading, 9 players, 6.3.0 files (upgraded on the way)", fmt_ms(old), "",
                         "%.2f× the current files" % (old / up), "", ""))
    else:
        rows.append(("configuration-loading benchmark", "not built", "", "", "", ""))
    return rows


def fmt_ms(ms):
    return "%.3f ms" % ms if ms < 10 else "%.1f ms" % ms


# -- report ------------------------------------------------------------------------------------

def verdict(value, goal):
    if value is None or goal is None:
        return ""
    return "met" if value <= goal else "MISSED"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--pairs", type=int, default=5, help="runs of each program per latency")
    ap.add_argument("--latencies", default="0,50,150", help="service latencies in ms, comma-separated")
    ap.add_argument("--settle", type=float, default=3.0, help="seconds in ready mode before the working set is read")
    ap.add_argument("--no-bench", action="store_true", help="skip the Google Benchmark programs")
    ap.add_argument("--no-wine", action="store_true", help="skip the Wine measurements")
    ap.add_argument("--output", default=os.path.join(SOURCE_DIR, "build", "perf", "report.md"))
    a = ap.parse_args()

    lines = ["| Measure | Launcher | Floor / peer | Ratio or difference | Goal | |",
             "|---|---|---|---|---|---|"]
    details = []

    if not a.no_wine:
        latencies = [int(x) for x in a.latencies.split(",") if x.strip()]
        by_latency, splash, requests = measure_wine(a.pairs, a.settle, latencies)
        goals = {0: [("floor", 1.0)], 150: [("floor", 0.8), ("concurrent", 1.15)]}
        for latency in latencies:
            results = by_latency.get(latency) or []
            if not results:
                lines.append("| Start to main window shown (state 6), %d ms latency | no successful run | | | | MISSED |" % latency)
                continue
            lms = statistics.median(r["launcher"]["ms"] for r in results)
            for key, label in (("floor", "sequential floor"), ("concurrent", "concurrent floor")):
                ratios = [r["ratio" if key == "floor" else "ratio_concurrent"] for r in results]
                med = statistics.median(ratios)
                fms = statistics.median(r[key]["ms"] for r in results)
                goal = dict(goals.get(latency, [])).get(key)
                lines.append("| Start to main window shown (state 6), %d ms latency, against the %s (median of %d) | "
                             "%.0f ms | %.0f ms | %.2f× (runs %.2f–%.2f) | %s | %s |" % (
                                 latency, label, len(results), lms, fms, med, min(ratios), max(ratios),
                                 "≤ %g×" % goal if goal else "", verdict(med, goal)))
            if latency == latencies[0]:
                lpeak = statistics.median(r["launcher"]["peak_ws"] for r in results) / MIB
                fpeak = statistics.median(r["floor"]["peak_ws"] for r in results) / MIB
                lines.append("| Peak working set in ready mode (median, %d ms) | %.1f MiB | %.1f MiB | +%.1f MiB | "
                             "≤ floor + 10 MiB | %s |" % (latency, lpeak, fpeak, lpeak - fpeak,
                                                         verdict(lpeak - fpeak, 10.0)))
                lshown = statistics.median(r["launcher"]["ws_shown"] for r in results) / MIB
                fshown = statistics.median(r["floor"]["ws_shown"] for r in results) / MIB
                details.append("Working set at the moment the window is shown (median, %d ms): launcher %.1f MiB, "
                               "floor %.1f MiB." % (latency, lshown, fshown))
            details.append("Runs at %d ms (ms launcher / sequential floor / concurrent floor, who went first):" % latency)
            for i, r in enumerate(results, 1):
                details.append("- %d: %.0f / %.0f / %.0f (%s first); peak WS %.1f / %.1f MiB; exit codes %s / %s / %s" % (
                    i, r["launcher"]["ms"], r["floor"]["ms"], r["concurrent"]["ms"], r["first"],
                    r["launcher"]["peak_ws"] / MIB, r["floor"]["peak_ws"] / MIB, r["launcher"]["exit"],
                    r["floor"]["exit"], r["concurrent"]["exit"]))
        if splash:
            ratios = [r["ratio"] for r in splash]
            med = statistics.median(ratios)
            lines.append("| Splash shown (ordinary start) against a bare program's empty dialog (median of %d) | "
                         "%.0f ms | %.0f ms | %.2f× (runs %.2f–%.2f) | ≤ 1.2× | %s |" % (
                             len(splash), statistics.median(r["splash"] for r in splash),
                             statistics.median(r["bare"] for r in splash), med, min(ratios), max(ratios),
                             verdict(med, 1.2)))
        else:
            lines.append("| Splash shown against a bare program's empty dialog | no successful run | | | ≤ 1.2× | MISSED |")
        checks = sum(1 for p in requests if p.startswith("/smgame/gameRequest/mainte/check"))
        banners = sum(1 for p in requests if p.startswith("/special/banner.png"))
        details.append("Service requests seen in the run (warm-up included): %d maintenance checks, %d banners." % (
            checks, banners))

    exe = os.path.join(vlmwine.WIN32_BIN, LAUNCHER[0])
    if os.path.exists(exe):
        size = os.path.getsize(exe)
        lines.append("| VLMLauncher.exe size (with the art) | %s bytes (%.2f MiB) | | | ≤ 4 MiB (4,194,304 bytes) | %s |" % (
            format(size, ","), size / MIB, verdict(size, 4 * MIB)))
        strip = shutil.which("i686-w64-mingw32-strip")
        if strip:
            tmp = os.path.join(SOURCE_DIR, "build", "perf", "VLMLauncher.stripped.exe")
            os.makedirs(os.path.dirname(tmp), exist_ok=True)
            if subprocess.run([strip, "-o", tmp, exe], capture_output=True).returncode == 0:
                details.append("VLMLauncher.exe without its debug sections (strip): %s bytes (%.2f MiB)." % (
                    format(os.path.getsize(tmp), ","), os.path.getsize(tmp) / MIB))
                os.remove(tmp)

    if not a.no_bench:
        for row in bench_rows():
            lines.append("| %s | %s | %s | %s | %s | %s |" % row)

    report = "\n".join(lines) + "\n"
    if details:
        report += "\n" + "\n".join(details) + "\n"
    print()
    print(report)
    os.makedirs(os.path.dirname(a.output), exist_ok=True)
    with open(a.output, "w", encoding="utf-8") as f:
        f.write("# Performance figures\n\n" + time.strftime("Measured %Y-%m-%d %H:%M. ") +
                "Times under Wine %s with Xvfb; ratios of one run side by side.\n\n" % wine_version() + report)
    print("written to", a.output)
    return 0


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return "?"


if __name__ == "__main__":
    sys.exit(main())
