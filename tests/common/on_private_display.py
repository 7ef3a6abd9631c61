#!/usr/bin/env python3
"""Runs a command with DISPLAY set to a private Xvfb of its own, and stops the Xvfb after it.

Qt 5's web engine needs an OpenGL context even on the offscreen platform, and that platform
gets one only through an X display; the Qt 5 test programs therefore run with one.
Usage: on_private_display.py COMMAND [ARG]...
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import time


def pdeathsig():
    # The children go with this process even when it is killed without a chance to clean up.
    return ["setpriv", "--pdeathsig", "KILL"] if shutil.which("setpriv") else []


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        pdeathsig() + ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "+extension", "GLX", "-nolisten", "tcp", "-noreset"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        pass_fds=(write_end,), start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or xvfb.poll() is not None:
                xvfb.kill()
                sys.exit("on_private_display: Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    continue
                number += chunk
    finally:
        os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    child = subprocess.Popen(pdeathsig() + sys.argv[1:], env=env)
    # ctest's timeout ends this process: take the test program and Xvfb along, the program by
    # force if it does not go within a few seconds.
    stopping = []

    def stop(signum, _frame):
        stopping.append(time.monotonic())
        child.send_signal(signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        while True:
            try:
                code = child.wait(0.5)
                break
            except subprocess.TimeoutExpired:
                if stopping and time.monotonic() - stopping[0] > 5:
                    child.kill()
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(5)
        except subprocess.TimeoutExpired:
            xvfb.kill()
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
