"""A private X session for driving hostide from outside, as a user would.

Xvfb on a free display, openbox, a loopback HTTP server that records what it is asked
for, a recording xdg-open first on PATH, fresh settings and desktop files, and the real
hostide with the built package. Input goes in only through xdotool (XTEST: real keyboard
and mouse events); what the user would see is read back with xwininfo and ImageMagick's
import. Every wait is bounded, and everything started here is killed when the session ends.
"""

import html
import http.server
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET

TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import")


class Failure(Exception):
    """What the user would have seen go wrong."""


STARTED = time.monotonic()


def log(text):
    print("[%6.2f] %s" % (time.monotonic() - STARTED, text), flush=True)


def expect(actual, wanted, what):
    if actual != wanted:
        raise Failure("%s: expected %r, got %r" % (what, wanted, actual))


def run_scenario(session_args, keep, budget, scenario, print_output):
    """Runs scenario(session) in a fresh session and gives the exit code: 0 passed, 1 failed.

    The whole run, set-up included, has budget seconds; a stop by signal or the budget running
    out fails it like any other Failure. After a failure print_output(session) shows what the
    program under test wrote, while the session's files still exist."""

    def give_up(signum, _frame):
        raise Failure("stopped by signal %d" % signum if signum != signal.SIGALRM
                      else "the whole run took longer than %.0f s" % budget)

    signal.signal(signal.SIGTERM, give_up)
    signal.signal(signal.SIGINT, give_up)
    signal.signal(signal.SIGALRM, give_up)
    signal.setitimer(signal.ITIMER_REAL, budget)
    try:
        with Session(*session_args, keep=keep) as session:
            try:
                scenario(session)
            except Failure as e:
                signal.setitimer(signal.ITIMER_REAL, 0)
                log("FAILED: %s" % e)
                print_output(session)
                if keep:
                    print("session files kept in " + session.dir)
                return 1
            signal.setitimer(signal.ITIMER_REAL, 0)
            log("passed in %.1f s" % (time.monotonic() - STARTED))
            return 0
    except Failure as e:  # the session itself could not be set up
        log("FAILED: %s" % e)
        return 1


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


def wait_for(cond, timeout, what, interval=0.05):
    """Polls cond until it gives something true; fails with what (a text, or a function
    giving one) after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() >= deadline:
            text = what() if callable(what) else what
            raise Failure("timed out after %.1f s: %s" % (timeout, text))
        time.sleep(interval)


# --------------------------------------------------------------------------------------------
# The loopback web server


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        server = self.server
        with server.lock:
            server.requests.append((self.path, self.headers.get("User-Agent", "")))
        if self.path == "/favicon.ico":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = server.page(self.path).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def results_page(path):
    """A small results page naming the query it was asked for."""
    parts = urllib.parse.urlsplit(path)
    query = urllib.parse.parse_qs(parts.query).get("q", [""])[0]
    engine = parts.path.strip("/") or "search"
    q = html.escape(query)
    items = "".join(
        '<li><a href="/page%d">%s: result %d</a><br><small>127.0.0.1/page%d</small></li>'
        % (i, q, i, i)
        for i in range(1, 4)
    )
    return (
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s - %s</title>"
        "<style>body{font-family:sans-serif;margin:8px;font-size:13px}"
        "h1{font-size:15px;color:#333}li{margin:6px 0}a{color:#1a0dab}"
        "small{color:#060}</style></head>"
        "<body><h1>Results for &ldquo;%s&rdquo;</h1><ul style='padding-left:16px'>%s</ul>"
        "<p><small>%s</small></p></body></html>"
        % (q, engine, q, items, html.escape(path))
    )


class LoopbackServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, page=results_page):
        super().__init__(("127.0.0.1", 0), _Handler)
        self.lock = threading.Lock()
        self.requests = []
        self.page = page
        self._thread = threading.Thread(target=self.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self):
        return self.server_address[1]

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def paths(self):
        """Request targets in order, the browser's favicon requests left out."""
        with self.lock:
            return [p for p, _ in self.requests if p != "/favicon.ico"]

    def agents(self):
        with self.lock:
            return [a for p, a in self.requests if p != "/favicon.ico"]

    def stop(self):
        self.shutdown()
        self.server_close()


# --------------------------------------------------------------------------------------------
# Designer files: where a control sits, as the layer places it


class UiForm:
    """Geometry and anchors of the controls of one .ui file."""

    def __init__(self, path):
        root = ET.parse(path).getroot()
        top = root.find("widget")
        self.size = self._rect(top)[2:]
        self.controls = {}

        def walk(widget, ox, oy, parent):
            for child in widget.findall("widget"):
                x, y, w, h = self._rect(child)
                name = child.get("name")
                self.controls[name] = {
                    "rect": (ox + x, oy + y, w, h),
                    "local": (x, y, w, h),
                    "parent": parent,
                    "anchors": self._prop(child, "Anchors"),
                }
                walk(child, ox + x, oy + y, name)

        walk(top, 0, 0, top.get("name"))

    @staticmethod
    def _rect(widget):
        for p in widget.findall("property"):
            if p.get("name") == "geometry":
                r = p.find("rect")
                return tuple(int(r.find(k).text) for k in ("x", "y", "width", "height"))
        return (0, 0, 0, 0)

    @staticmethod
    def _prop(widget, name):
        for p in widget.findall("property"):
            if p.get("name") == name:
                node = p.find("string")
                return node.text if node is not None else None
        return None

    def rect(self, name):
        return self.controls[name]["rect"]

    def centre_in(self, name, client_w, client_h):
        """Centre of a top-level child in a client area of the given size, by its anchors."""
        x, y, w, h = self.controls[name]["local"]
        anchors = (self.controls[name]["anchors"] or "akLeft,akTop").split(",")
        dw, dh = client_w - self.size[0], client_h - self.size[1]
        if "akLeft" in anchors and "akRight" in anchors:
            w += dw
        elif "akRight" in anchors:
            x += dw
        elif "akLeft" not in anchors:
            x = round((x + w / 2) * client_w / self.size[0] - w / 2)
        if "akTop" in anchors and "akBottom" in anchors:
            h += dh
        elif "akBottom" in anchors and "akTop" not in anchors:
            y += dh
        return (x + w // 2, y + h // 2)


# --------------------------------------------------------------------------------------------
# Pictures of windows


class Image:
    """An RGB capture of one window."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def dark(self, x, y, limit=190):
        r, g, b = self.rgb(x, y)
        return (r * 299 + g * 587 + b * 114) // 1000 < limit

    def highlighted(self, x, y):
        r, g, b = self.rgb(x, y)
        return b > 150 and b > r + 60


def _parse_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise Failure("unexpected capture format %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[pos : pos + width * height * 3])


# --------------------------------------------------------------------------------------------
# The session


def _pdeathsig():
    # Children die with this process even when it is killed without a chance to clean up.
    return ["setpriv", "--pdeathsig", "KILL"] if shutil.which("setpriv") else []


class Ide:
    """One run of hostide: its trace lines (stdout) and messages (stderr) in files."""

    def __init__(self, session, args, label):
        self.session = session
        self.out_path = os.path.join(session.dir, label + ".out")
        self.err_path = os.path.join(session.dir, label + ".err")
        out = open(self.out_path, "wb")
        err = open(self.err_path, "wb")
        try:
            self.proc = subprocess.Popen(
                _pdeathsig() + [session.hostide, "--trace"] + args,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=err,
                env=session.env,
                cwd=session.dir,
                start_new_session=True,
            )
        finally:
            out.close()
            err.close()
        session._processes.append(self.proc)

    def traces(self):
        with open(self.out_path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        return [l[7:] for l in text.splitlines() if l.startswith("trace: ")]

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_trace(self, prefix, timeout=30):
        def found():
            if self.proc.poll() is not None:
                raise Failure(
                    "hostide ended (code %s) before printing %r; stderr:\n%s"
                    % (self.proc.returncode, prefix, self.stderr()[-3000:])
                )
            return next((t for t in self.traces() if t.startswith(prefix)), None)

        return wait_for(found, timeout, "hostide trace %r" % prefix)

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("hostide did not exit within %d s" % timeout) from None


class Session:
    def __init__(self, hostide, package, source_dir, size=(1280, 900), keep=False):
        self.hostide = os.path.abspath(hostide)
        self.package = os.path.abspath(package)
        self.source_dir = os.path.abspath(source_dir)
        self.size = size
        self.keep = keep
        self.dir = tempfile.mkdtemp(prefix="zq-e2e-")
        self._processes = []
        self.server = None
        self.display = None
        self.env = None

    # ---- start and stop

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _spawn(self, argv, log, **kw):
        with open(os.path.join(self.dir, log), "wb") as f:
            p = subprocess.Popen(
                _pdeathsig() + argv,
                stdin=subprocess.DEVNULL,
                stdout=f,
                stderr=subprocess.STDOUT,
                start_new_session=True,
                **kw,
            )
        self._processes.append(p)
        return p

    def _start(self):
        read_end, write_end = os.pipe()
        try:
            xvfb = self._spawn(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"],
                "xvfb.log",
                pass_fds=(write_end,),
            )
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or xvfb.poll() is not None:
                    raise Failure("Xvfb did not start: " + self._log("xvfb.log"))
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise Failure("Xvfb did not start: " + self._log("xvfb.log"))
                    number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = ":" + number.decode().strip()

        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        bin_dir = os.path.join(self.dir, "bin")
        for d in (home, runtime, bin_dir):
            os.makedirs(d, mode=0o700)
        env = {
            k: v
            for k, v in os.environ.items()
            if k not in ("WAYLAND_DISPLAY", "VCL_DISABLE_WEBENGINE", "SESSION_MANAGER",
                         "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")
        }
        env.update(
            DISPLAY=self.display,
            QT_QPA_PLATFORM="xcb",
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_RUNTIME_DIR=runtime,
            PATH=bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            # The checks read the English texts.
            LANG="C.UTF-8",
            LC_ALL="C.UTF-8",
        )
        env.pop("LANGUAGE", None)
        # Chromium refuses to run as root with its sandbox on.
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        else:
            env.pop("QTWEBENGINE_DISABLE_SANDBOX", None)
        self.env = env

        # The recording opener: one line per call, the arguments NUL-separated.
        self.opener_log = os.path.join(self.dir, "xdg-open.log")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\n{ for a in "$@"; do printf \'%%s\\0\' "$a"; done; echo; } >> "%s"\n'
                    % self.opener_log)
        os.chmod(opener, 0o755)

        self._spawn(["openbox", "--sm-disable"], "openbox.log", env=env)
        wait_for(lambda: self._wm_running(), 20, "openbox to manage the display")
        self.server = LoopbackServer()
        self.settings = os.path.join(self.dir, "hostide.ini")
        self.desktop = os.path.join(self.dir, "hostide.dsk")

    def _wm_running(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True, timeout=10)
        return r.returncode == 0 and "window id" in r.stdout

    def _log(self, name):
        try:
            with open(os.path.join(self.dir, name), "rb") as f:
                return f.read().decode("utf-8", "replace")[-2000:]
        except OSError:
            return ""

    def close(self):
        for p in reversed(self._processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except OSError:
                    pass
        deadline = time.monotonic() + 5
        for p in reversed(self._processes):
            try:
                p.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(p.pid, signal.SIGKILL)  # stragglers of its group too
            except OSError:
                pass
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                pass
        self._processes.clear()
        if self.server:
            self.server.stop()
            self.server = None
        if not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)

    # ---- the IDE

    def start_ide(self, label, extra=()):
        return Ide(self, ["--no-gui-errors", "--settings", self.settings, "--desktop",
                          self.desktop, "--package", self.package] + list(extra), label)

    def ui(self, relative):
        return UiForm(os.path.join(self.source_dir, relative))

    def opened(self):
        """The recording xdg-open's calls, each a list of its arguments."""
        try:
            with open(self.opener_log, "rb") as f:
                lines = f.read().decode("utf-8", "replace").splitlines()
        except FileNotFoundError:
            return []
        return [l.split("\0")[:-1] for l in lines]

    # ---- X: windows

    def run(self, argv, timeout=15, check=True):
        try:
            r = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not finish within %d s" % (" ".join(argv), timeout)) from None
        if check and r.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(argv), r.returncode, r.stderr.strip()))
        return r.stdout

    def windows(self, name=None, cls=None):
        """Visible top-level windows by exact title, or by class."""
        args = ["xdotool", "search", "--onlyvisible"]
        args += ["--name", "^%s$" % re.escape(name)] if name is not None else ["--class", cls]
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=15)
        return [int(w) for w in r.stdout.split()]

    def wait_window(self, name, timeout=15):
        return wait_for(lambda: (self.windows(name) or [None])[0], timeout,
                        "a visible window titled %r" % name)

    def wait_gone(self, name, timeout=15):
        wait_for(lambda: not self.windows(name), timeout, "the window %r to close" % name)

    def active(self):
        r = subprocess.run(["xdotool", "getactivewindow"], env=self.env, capture_output=True,
                           text=True, timeout=15)
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    def wait_active(self, win, what, timeout=10):
        wait_for(lambda: self.active() == win, timeout, "%s to be the active window" % what)

    def wait_active_window(self, name, what, timeout=10):
        """The window titled name once it is the active one. A window can go through more
        than one X window on its way up (Qt makes a new native window when, for one, the web
        view first shows in it), so the first one seen with that title need not be the one
        that ends up active."""
        def active_titled():
            win = self.active()
            return win if win is not None and win in self.windows(name) else None

        return wait_for(active_titled, timeout, "%s to be the active window" % what)

    def geometry(self, win):
        """Client area of a window on the screen: x, y, width, height."""
        out = self.run(["xwininfo", "-id", str(win)])

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def capture(self, win):
        data = subprocess.run(["import", "-window", str(win), "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=30, check=True).stdout
        return _parse_ppm(data)

    def screenshot(self, win, path):
        self.run(["import", "-window", str(win), path], timeout=30)

    # ---- X: input

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "25", "--", text], timeout=60)

    def click(self, x, y, button=1, repeat=1):
        self.run(["xdotool", "mousemove", str(x), str(y)])
        time.sleep(0.05)
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "90", str(button)])

    def drag(self, start, end, steps=12):
        """Press, move in small steps (Qt starts a drag only past its threshold), release."""
        self.run(["xdotool", "mousemove", str(start[0]), str(start[1])])
        time.sleep(0.05)
        self.run(["xdotool", "mousedown", "1"])
        try:
            for i in range(1, steps + 1):
                x = start[0] + (end[0] - start[0]) * i // steps
                y = start[1] + (end[1] - start[1]) * i // steps
                self.run(["xdotool", "mousemove", str(x), str(y)])
                time.sleep(0.03)
            time.sleep(0.15)
        finally:
            self.run(["xdotool", "mouseup", "1"])

    def open_menu(self, accelerator_keys, *then):
        """Alt+letter opens a menu of the menu bar; then keys go into it once it is up."""
        before = set(self.windows(cls="hostide"))
        self.key(accelerator_keys)
        wait_for(lambda: set(self.windows(cls="hostide")) - before, 10,
                 "the menu %s to open" % accelerator_keys)
        if then:
            self.key(*then)

    # ---- the Web Search window

    def panel_origin(self, win):
        """Screen position of the Web Search window's control panel.

        The panel keeps its place relative to the window's centre, so it is found from the
        engine box: the first dark line below the title in the middle column is that box's
        top border, and that border's run gives its left end.
        """
        img = self.capture(win)
        x, y, _, _ = self.geometry(win)
        form = self.ui("window/ZenquilFrm.ui")
        ex, ey, _, _ = form.controls["cmbxEngines"]["local"]
        cx = img.width // 2
        top = next((yy for yy in range(3, min(img.height, 120)) if img.dark(cx, yy)), None)
        if top is None:
            raise Failure("the engine box is not to be seen in the Web Search window")
        left = cx
        while left > 0 and img.dark(left - 1, top):
            left -= 1
        # The box's corners are rounded: its top border starts a pixel in.
        return (x + left - 1 - ex, y + top - ey)

    def control_centre(self, win, name):
        px, py = self.panel_origin(win)
        x, y, w, h = self.ui("window/ZenquilFrm.ui").controls[name]["local"]
        return (px + x + w // 2, py + y + h // 2)
