#!/usr/bin/env python3
"""Zenquil in the real Kate, driven as a user would.

A private X session (Xvfb, openbox, a loopback search engine), Kate's own configuration in
fresh XDG folders with the plugin enabled, and only keyboard input from outside (xdotool).
Checked: Ctrl+Shift+F1 on the word at the cursor searches it in the window's embedded browser;
Tools > Web search... brings the tool view back with the focus in it, where the next engine
searches again; quitting and starting Kate again with the same session brings the window back
with its query and engine.

Usage: e2e_kate.py --kate BIN --plugins DIR --source DIR [--keep]
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import argparse
import configparser
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, expect, log, wait_for  # noqa: E402

SKIP = 77
SESSION = "zenquil-e2e"


def read_session_groups(path):
    """The plugin's groups of a Kate session file: {section: {key: value}}."""
    prefix = "[Plugin:zenquilkate:MainWindow:0]["
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                current = line[len(prefix):-1] if line.startswith(prefix) else None
                if current is not None:
                    groups[current] = {}
            elif current is not None and "=" in line:
                key, value = line.split("=", 1)
                groups[current][key] = value
    return groups


class Kate:
    def __init__(self, s, kate, plugins, sample, label):
        self.s = s
        env = dict(s.env)
        env["QT_PLUGIN_PATH"] = plugins + os.pathsep + env.get("QT_PLUGIN_PATH", "")
        # Kate's own background services are not part of the check.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.err = os.path.join(s.dir, label + ".err")
        with open(self.err, "wb") as f:
            self.p = subprocess.Popen(
                xsession._pdeathsig() + [kate, "-n", "-s", SESSION, sample],
                env=env, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT,
                start_new_session=True)
        s._processes.append(self.p)

    def main_window(self):
        def find():
            for w in self.s.windows(cls="kate"):
                if "Kate" in self.s.run(["xdotool", "getwindowname", str(w)], check=False):
                    return w
            return None
        return wait_for(find, 60, "Kate's main window")

    def wait_exit(self, timeout=30):
        try:
            return self.p.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("Kate did not quit within %d s" % timeout) from None


def prepare(s, source):
    home = s.env["HOME"]
    config = s.env["XDG_CONFIG_HOME"]
    data = s.env["XDG_DATA_HOME"]
    plugins = "[Kate Plugins]\nzenquilkate=true\n" \
              "lspclientplugin=false\n"  # it would ask about the language server first
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "katerc"), "w", encoding="utf-8") as f:
        f.write(plugins)
    sessions = os.path.join(data, "kate", "sessions")
    os.makedirs(sessions)
    with open(os.path.join(sessions, SESSION + ".katesession"), "w", encoding="utf-8") as f:
        f.write(plugins)
    os.makedirs(os.path.join(config, "zenquil"))
    with open(os.path.join(config, "zenquil", "kate.ini"), "w", encoding="utf-8") as f:
        f.write("[Zenquil SearchEngines]\nLoop=%s\nSecond=%s\n"
                % (s.server.url("/search?q=%s"), s.server.url("/second?q=%s")))
    sample = os.path.join(home, "sample.txt")
    with open(sample, "w", encoding="utf-8") as f:
        f.write("int main() {\n    return searchword + 1;\n}\n")
    return sample, os.path.join(sessions, SESSION + ".katesession")


def expect_requests(s, wanted, what):
    wait_for(lambda: len(s.server.paths()) >= len(wanted), 30,
             lambda: "%s: the loopback engine to be asked for %r (asked for %r)"
             % (what, wanted, s.server.paths()))
    time.sleep(0.3)  # nothing more may follow
    expect(s.server.paths(), wanted, what + ": requests to the loopback engine")


def open_web_search(s, main):
    """Tools > Web search... from the keyboard."""
    s.key("alt+t")
    time.sleep(0.8)  # Kate's menus are popups of the main window's own
    s.key("w")
    time.sleep(0.8)


def run(s, kate, plugins, source):
    sample, session_file = prepare(s, source)

    log("first run")
    k = Kate(s, kate, plugins, sample, "run1")
    main = k.main_window()
    s.wait_active(main, "Kate's main window", 30)
    time.sleep(1.5)  # the view takes the focus once the session is read

    # The word at the cursor, put there with the keyboard (line 2, inside "searchword"), is
    # searched with Ctrl+Shift+F1: the window opens with it and the first engine.
    s.key("ctrl+Home", "Down", "End", *["Left"] * 7)
    s.key("ctrl+shift+F1")
    expect_requests(s, ["/search?q=searchword"], "Ctrl+Shift+F1 on a word in the editor")
    if "QtWebEngine" not in s.server.agents()[0]:
        raise Failure("the word was not searched in the window's own browser (agent %r)"
                      % s.server.agents()[0])

    # The menu item brings the window back with the focus on its first control, the engine
    # box: the next engine searches the query again.
    open_web_search(s, main)
    s.key("Down")
    expect_requests(s, ["/search?q=searchword", "/second?q=searchword"],
                    "the second engine chosen in the window from Tools > Web search...")

    s.key("ctrl+q")
    expect(k.wait_exit(), 0, "Kate's exit code")
    state = read_session_groups(session_file)
    if "Zenquil" not in state:
        raise Failure("the session keeps no window state: %r" % state)
    expect((state["Zenquil"].get("Last Query"), state["Zenquil"].get("Last Search Engine"),
            state["Zenquil"].get("Visible")), ("searchword", "Second", "1"),
           "the window's state in the session")
    expect(list(state.get("Zenquil Saved Queries", {}).values()), ["searchword"],
           "the query history in the session")

    log("second run")
    k = Kate(s, kate, plugins, sample, "run2")
    main = k.main_window()
    s.wait_active(main, "Kate's main window", 30)
    time.sleep(1.5)
    # Back with its query and engine: Enter in the focused window searches them again.
    open_web_search(s, main)
    s.key("Return")
    expect_requests(s, ["/search?q=searchword", "/second?q=searchword", "/second?q=searchword"],
                    "Enter in the restored window")
    s.key("ctrl+q")
    expect(k.wait_exit(), 0, "Kate's exit code in the second run")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kate", default="kate")
    p.add_argument("--plugins", required=True, help="folder holding ktexteditor/zenquilkate.so")
    p.add_argument("--source", required=True)
    p.add_argument("--keep", action="store_true", help="keep the session's files")
    p.add_argument("--budget", type=float, default=150, help="seconds before giving up")
    a = p.parse_args()
    kate = shutil.which(a.kate)
    missing = xsession.missing_tools() + ([] if kate else [a.kate])
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP

    plugins = os.path.abspath(a.plugins)

    def print_output(session):
        try:
            session.screenshot("root", os.path.join(session.dir, "failure.png"))
        except Failure:
            pass
        for label in ("run1", "run2"):
            path = os.path.join(session.dir, label + ".err")
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = [l for l in f.read().splitlines()
                             if "sonnet" not in l and "D-Bus" not in l
                             and "udisks" not in l.lower()]
                    print("---- kate output (%s):\n%s" % (label, "\n".join(lines[-40:])))

    return xsession.run_scenario((kate, a.plugins, a.source), a.keep, a.budget,
                                 lambda session: run(session, kate, plugins, a.source),
                                 print_output)


if __name__ == "__main__":
    sys.exit(main())
