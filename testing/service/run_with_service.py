#!/usr/bin/env python3
"""Starts the local game service in a fresh state folder, runs a command with VLM_SERVICE_STATE
set to that folder, stops the service and returns the command's exit code.

    run_with_service.py [--keep] -- COMMAND [ARGS...]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def start(state):
    # The port is the deployment's: while another run on this machine holds it, wait (up to two
    # minutes) instead of failing.
    busy_until = time.time() + 120
    while True:
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, "gameservice.py"), "--state", state],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(state, "service.err"), "w"))
        deadline = time.time() + 30
        while not os.path.exists(os.path.join(state, "ready")):
            if proc.poll() is not None or time.time() > deadline:
                break
            time.sleep(0.05)
        if os.path.exists(os.path.join(state, "ready")):
            return proc
        proc.kill()
        with open(os.path.join(state, "service.err")) as f:
            err = f.read()
        if "Address already in use" in err and time.time() < busy_until:
            time.sleep(2)
            continue
        sys.stderr.write(err)
        raise SystemExit("game service did not start")


def main():
    args = sys.argv[1:]
    keep = "--keep" in args[:args.index("--")] if "--" in args else False
    command = args[args.index("--") + 1:] if "--" in args else args
    if not command:
        raise SystemExit(__doc__)
    state = tempfile.mkdtemp(prefix="vlm-service-")
    proc = start(state)
    try:
        env = dict(os.environ, VLM_SERVICE_STATE=state)
        return subprocess.call(command, env=env)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
        if not keep:
            shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
