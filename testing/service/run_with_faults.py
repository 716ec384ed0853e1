#!/usr/bin/env python3
"""Starts faultservice.py with every fault on a port of its own (loopback, free ports), runs a
command with VLM_FAULT_STATE naming its state folder, stops it and returns the command's exit code.

    run_with_faults.py -- COMMAND [ARGS...]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    args = sys.argv[1:]
    command = args[args.index("--") + 1:] if "--" in args else args
    if not command:
        raise SystemExit(__doc__)
    state = tempfile.mkdtemp(prefix="vlm-faults-")
    err = open(os.path.join(state, "faults.err"), "w")
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "faultservice.py"), "--state", state, "--all"],
                            stdout=subprocess.DEVNULL, stderr=err)
    try:
        deadline = time.time() + 120
        while not os.path.exists(os.path.join(state, "faults.json")):
            if proc.poll() is not None or time.time() > deadline:
                sys.stderr.write(open(os.path.join(state, "faults.err")).read())
                raise SystemExit("fault service did not start")
            time.sleep(0.05)
        return subprocess.call(command, env=dict(os.environ, VLM_FAULT_STATE=state))
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
