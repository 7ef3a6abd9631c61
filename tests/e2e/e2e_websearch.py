#!/usr/bin/env python3
"""The Web Search window driven as a user would, in the real hostide under Xvfb.

Only keyboard and mouse events from outside the process reach the IDE (xdotool). What the
test checks is what the user would see or what leaves the IDE: the pages the embedded
browser asks the loopback server for, the URLs the system's opener is handed, the windows
on the screen, and the settings and desktop files the IDE writes.

Usage: e2e_websearch.py --hostide BIN --package LIB --source DIR [--keep]
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import argparse
import configparser
import html
import json
import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, expect, log, wait_for  # noqa: E402

SKIP = 77
TITLE = "Web Search"
CONFIGURE = "Configure Search Engines"
EDITOR = "Edit Search Engine"


def read_ini(path):
    # The IDE's own reader keeps key case and order; so must this one.
    parser = configparser.ConfigParser(interpolation=None, strict=False,
                                       delimiters=("=",), comment_prefixes=(";", "#"))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


class Driver:
    def __init__(self, s):
        self.s = s

    # ---- steps a user takes

    def wait_ready(self, ide):
        ide.wait_trace("ready", 60)
        main = self.s.wait_window("hostide", 20)
        self.s.wait_active(main, "the IDE's main window", 20)
        return main

    def fresh_files(self, name, settings, page):
        """A run of its own: settings and desktop files named after it (the settings holding
        settings, the desktop none yet), the server answering with page, no requests yet."""
        self.s.settings = os.path.join(self.s.dir, name + ".ini")
        self.s.desktop = os.path.join(self.s.dir, name + ".dsk")
        with open(self.s.settings, "w", encoding="utf-8") as f:
            f.write(settings)
        self.s.server.page = page
        with self.s.server.lock:
            self.s.server.requests.clear()

    def open_from_menu(self):
        """Tools > Web search... from the keyboard: Alt+T, then the item's accelerator."""
        self.s.open_menu("alt+t", "w")
        win = self.s.wait_active_window(TITLE, "the Web Search window opened from the menu")
        return win

    def focus_from_window_menu(self):
        """Window > Web Search (the last item) from the keyboard."""
        self.s.open_menu("alt+w", "Up", "Return")
        win = self.s.wait_active_window(TITLE, "the Web Search window chosen in the Window menu")
        return win

    def back_in_window(self, win, after):
        # The user goes on typing: the focus is back in the window the dialog came from.
        self.s.wait_active(win, "the Web Search window again after the " + after, 5)

    def open_configure(self, win):
        self.s.click(*self.s.control_centre(win, "btnCustomize"))
        dlg = self.s.wait_window(CONFIGURE)
        self.s.wait_active(dlg, "the Configure Search Engines dialog")
        return dlg

    def dialog_point(self, dlg, name):
        form = self.s.ui("dialogs/SearchEngineFrm.ui")
        x, y, w, h = self.s.geometry(dlg)
        cx, cy = form.centre_in(name, w, h)
        return (x + cx, y + cy)

    def engine_rows(self, dlg, count, selected):
        """Screen y of the centre of each of count rows, measured from the selected row."""
        img = self.s.capture(dlg)
        x0, y0, _, _ = self.s.geometry(dlg)
        lx, ly, lw, lh = self.s.ui("dialogs/SearchEngineFrm.ui").rect("lstvwSearchEngines")
        band = [y for y in range(ly, min(ly + lh, img.height))
                if any(img.highlighted(x, y) for x in range(lx + 2, lx + 8))]
        if not band:
            raise Failure("no selected row to be seen in the engine list")
        height = band[-1] - band[0] + 1
        first = band[0] - selected * height
        return [y0 + first + i * height + height // 2 for i in range(count)], x0 + lx + 30

    def search(self, text):
        self.s.key("ctrl+a")
        self.s.type(text)
        self.s.key("Return")

    # ---- checks

    def expect_requests(self, wanted, what):
        wait_for(lambda: len(self.s.server.paths()) >= len(wanted), 20,
                 lambda: "%s: the loopback server to be asked for %r (asked for %r)"
                 % (what, wanted, self.s.server.paths()))
        time.sleep(0.3)  # nothing more may follow
        expect(self.s.server.paths(), wanted, what + ": requests to the loopback server")

    def expect_opened(self, wanted, what):
        calls = [[u] for u in wanted]
        wait_for(lambda: len(self.s.opened()) >= len(calls), 20,
                 lambda: "%s: xdg-open to be called with %r (got %r)"
                 % (what, wanted, self.s.opened()))
        time.sleep(0.3)
        expect(self.s.opened(), calls, what + ": calls of xdg-open")

    def quit(self, ide):
        self.s.open_menu("alt+f", "x")
        code = ide.wait_exit(30)
        expect(code, 0, "hostide's exit code")
        if "exit 0" not in ide.traces():
            raise Failure("hostide ended without its orderly exit")


def run(s):
    d = Driver(s)
    url = s.server.url
    with open(s.settings, "w", encoding="utf-8") as f:
        f.write("[Zenquil SearchEngines]\nLoop=%s\nSecond=%s\n"
                % (url("/search?q=%s"), url("/second?q=%s")))
    third = url("/third?q=%s")

    # ---- first run: fresh desktop
    log("first run of hostide on display %s" % s.display)
    ide = s.start_ide("run1")
    d.wait_ready(ide)
    if s.windows(TITLE):
        raise Failure("the Web Search window is there before it was asked for")
    win = d.open_from_menu()
    log("Web Search window opened from the menu")

    # The focus starts on the first control, the engine box: Tab reaches the query box.
    s.key("Tab")
    s.type("two words")
    s.key("Return")
    d.expect_requests(["/search?q=two+words"], "Enter in the query box")
    if "QtWebEngine" not in s.server.agents()[0]:
        raise Failure("the page was not asked for by the embedded browser: %r"
                      % s.server.agents()[0])
    expect(s.opened(), [], "xdg-open while the results show in the window")
    log("the embedded browser asked for /search?q=two+words")

    # Configure: results in the system's browser from now on.
    dlg = d.open_configure(win)
    s.click(*d.dialog_point(dlg, "chkbxUseSameWindow"))
    time.sleep(0.2)
    s.key("Return")  # the default button, OK
    s.wait_gone(CONFIGURE)
    d.back_in_window(win, "Configure dialog")
    d.search("50% off")
    d.expect_opened([url("/search?q=50%25+off")], "a search with the system's browser")
    # Another engine, chosen with the keyboard, searches again at once.
    s.key("shift+Tab", "Down")
    d.expect_opened([url("/search?q=50%25+off"), url("/second?q=50%25+off")],
                    "choosing the engine Second")
    d.expect_requests(["/search?q=two+words"], "searches with the system's browser")
    log("xdg-open got the exact URLs")

    # Insert an engine, then drag it to the top of the list.
    dlg = d.open_configure(win)
    s.key("alt+i")
    editor = s.wait_window(EDITOR)
    s.wait_active(editor, "the Edit Search Engine dialog")
    s.type("Third")
    s.key("Tab")
    s.type(third)
    s.key("Return")
    s.wait_gone(EDITOR)
    s.wait_active(dlg, "the Configure dialog after the editor")
    rows, x = d.engine_rows(dlg, 3, selected=2)  # the inserted engine is selected
    s.drag((x, rows[2]), (x, rows[0]))
    time.sleep(0.3)
    s.key("Return")
    s.wait_gone(CONFIGURE)
    # The IDE writes its settings file shortly after a change.
    wanted = [("Third", third), ("Loop", url("/search?q=%s")), ("Second", url("/second?q=%s"))]
    stored = lambda: list(read_ini(s.settings)["Zenquil SearchEngines"].items())
    try:
        wait_for(lambda: stored() == wanted, 10, "the settings file")
    except Failure:
        expect(stored(), wanted, "the stored engine list after Insert, a drag and OK")
    log("engine inserted and moved to the top by a mouse drag")

    d.back_in_window(win, "second Configure dialog")
    d.quit(ide)
    desk = read_ini(s.desktop)
    state = desk["Zenquil"]
    expect((state.get("Last Query"), state.get("Last Search Engine")), ("50% off", "Second"),
           "last query and engine in the desktop file")
    expect(list(desk["Zenquil Saved Queries"].items()), [("0", "50% off"), ("1", "two words")],
           "saved queries in the desktop file")
    log("quit from File > Exit; desktop file written")

    # ---- second run: the same files
    ide = s.start_ide("run2")
    d.wait_ready(ide)
    win = s.wait_window(TITLE)
    ide.wait_trace("restored Zenquil")
    _, _, _, height = s.geometry(win)
    strip = s.ui("window/ZenquilFrm.ui").rect("pnlTop")[3]
    if height > strip + 60:
        raise Failure("the restored window shows the browser area (height %d) though results "
                      "go to the system's browser" % height)
    log("Web Search window restored without the menu, browser area collapsed")
    win = d.focus_from_window_menu()
    s.key("Tab")
    s.key("Return")  # the restored query with the restored engine
    opened = [url("/search?q=50%25+off"), url("/second?q=50%25+off")]
    d.expect_opened(opened + [url("/second?q=50%25+off")], "Enter on the restored query")
    # The restored history: the oldest entry, picked from the drop-down list.
    s.key("alt+Down")
    time.sleep(0.4)
    s.key("End", "Return")
    d.expect_opened(opened + [url("/second?q=50%25+off"), url("/second?q=two+words")],
                    "picking the oldest query of the restored history")
    # The engine box lists the stored order: its first entry is the inserted engine.
    s.key("shift+Tab", "Home")
    d.expect_opened(opened + [url("/second?q=50%25+off"), url("/second?q=two+words"),
                              url("/third?q=two+words")], "choosing the first engine")
    d.expect_requests(["/search?q=two+words"], "the second run")
    log("restored query, engine, history and engine order all searched as expected")

    d.quit(ide)
    desk = read_ini(s.desktop)
    state = desk["Zenquil"]
    expect((state.get("Last Query"), state.get("Last Search Engine")), ("two words", "Third"),
           "last query and engine after the second run")
    expect((state.get("Use Same Window"), state.get("WebBrowser Showing")), ("0", "0"),
           "the two switches after the second run")
    expect(list(desk["Zenquil Saved Queries"].items()), [("0", "50% off"), ("1", "two words")],
           "saved queries after the second run")
    expect([k for k, _ in read_ini(s.settings)["Zenquil SearchEngines"].items()],
           ["Third", "Loop", "Second"], "the stored engine order after the second run")


def offering_page(path, description):
    """Results pages that advertise a search engine description, and the description."""
    if path == "/engine.xml":
        return description
    return xsession.results_page(path).replace(
        "<title>", '<link rel="search" type="application/opensearchdescription+xml" '
        'href="/engine.xml" title="Loop Engine"><title>', 1)


def run_discovery(s):
    """A page advertises its engine; the user adds it from the window's popup menu, gives it
    a keyword in the editor, and a search with that keyword reaches it."""
    d = Driver(s)
    url = s.server.url
    description = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<OpenSearchDescription xmlns="http://a9.com/-/&#115;pec/opensearch/1.1/">'
        "<ShortName>Found</ShortName>"
        '<Url type="text/html" template="%s"/></OpenSearchDescription>'
        % html.escape(url("/found?q={searchTerms}&n={count?}&geo={geo:box?}")))
    d.fresh_files("discovery", "[Zenquil SearchEngines]\nLoop=%s\n" % url("/search?q=%s"),
                  lambda path: offering_page(path, description))

    log("third run of hostide, a fresh desktop, a page that offers an engine")
    ide = s.start_ide("run3")
    d.wait_ready(ide)
    win = d.open_from_menu()
    s.key("Tab")
    s.type("offer")
    s.key("Return")
    d.expect_requests(["/search?q=offer"], "the page that offers an engine")
    time.sleep(1.0)  # the page has loaded and its links are read

    # The window's popup menu, from a right click on its panel: the last item is the offer.
    s.click(*s.control_centre(win, "Label1"), button=3)
    time.sleep(0.6)
    s.key("Up", "Return")
    editor = s.wait_window(EDITOR)
    s.wait_active(editor, "the engine editor filled in from the description")
    d.expect_requests(["/search?q=offer", "/engine.xml"], "fetching the description")
    # The name has the focus; the keyword field is the fourth stop.
    s.key("Tab", "Tab", "Tab")
    s.type("fd")
    s.key("Return")
    s.wait_gone(EDITOR)
    d.back_in_window(win, "engine editor")
    wanted = [("Loop", url("/search?q=%s")), ("Found", url("/found?q=%s&n=10"))]
    stored = lambda: list(read_ini(s.settings)["Zenquil SearchEngines"].items())
    try:
        wait_for(lambda: stored() == wanted, 10, "the settings file")
    except Failure:
        expect(stored(), wanted, "the stored engine list after adding the offered engine")
    expect(list(read_ini(s.settings)["Zenquil Search Engine Keywords"].items()), [("Found", "fd")],
           "the stored keyword")
    log("the offered engine was added with its keyword")

    s.click(*s.control_centre(win, "cmbxQuery"))
    d.search("fd two words")
    d.expect_requests(["/search?q=offer", "/engine.xml", "/found?q=two+words&n=10"],
                      "a search with the new engine's keyword")
    log("the keyword search reached the added engine")
    d.quit(ide)


def suggesting_page(path):
    """An engine that suggests two completions of whatever it is asked for."""
    if path.startswith("/suggest?"):
        typed = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query).get("q", [""])[0]
        return json.dumps([typed, [typed + " one", typed + " two"]])
    return xsession.results_page(path)


def run_suggestions(s):
    """Typing in the query box asks the engine for suggestions once the user pauses; they show
    in the box's popup, the text stays as typed until the user picks one, and the pick is
    what is searched."""
    d = Driver(s)
    url = s.server.url
    d.fresh_files("suggestions",
                  "[Zenquil SearchEngines]\nLoop=%s\n" % url("/search?q=%s")
                  + "[Zenquil Search Engine Suggestions]\nLoop=%s\n" % url("/suggest?q=%s")
                  + "[Zenquil Search Engine Suggestions On]\nLoop=1\n",
                  suggesting_page)

    log("a run of hostide with an engine that suggests")
    ide = s.start_ide("run6")
    d.wait_ready(ide)
    win = d.open_from_menu()
    s.key("Tab")
    s.type("zen")  # quicker than the pause: one request, for all of it
    d.expect_requests(["/suggest?q=zen"], "suggestions once the typing pauses")
    time.sleep(0.5)  # the popup shows them
    s.key("Down", "Down", "Return")  # the second suggestion, picked
    s.key("Return")
    d.expect_requests(["/suggest?q=zen", "/search?q=zen+two"],
                      "a search for the picked suggestion")
    log("the picked suggestion was searched")
    d.back_in_window(win, "search")
    d.quit(ide)


def selection_centre(s, win):
    """Screen point in the middle of the editor's selection highlight in the main window."""
    img = s.capture(win)
    x0, y0, _, _ = s.geometry(win)
    points = [(x, y) for y in range(0, img.height, 2) for x in range(0, img.width, 2)
              if img.highlighted(x, y)]
    if not points:
        raise Failure("no selection to be seen in the editor")
    xs = sorted(p[0] for p in points)
    ys = sorted(p[1] for p in points)
    return x0 + xs[len(xs) // 2], y0 + ys[len(ys) // 2]


def run_editor(s):
    """The editor: Ctrl+Shift+F1 on the word at the caret, the context menu's Search With
    from a right click, the keys staying in the editor; after a restart the file, the caret
    and the query are back."""
    d = Driver(s)
    url = s.server.url
    d.fresh_files("editor", "[Zenquil SearchEngines]\nLoop=%s\nSecond=%s\n"
                  % (url("/search?q=%s"), url("/second?q=%s")), xsession.results_page)
    source = os.path.join(s.dir, "lookup.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write("int alpha = 1;\nint needle_word = 2;\nreturn beta;\n")

    log("fourth run of hostide, with a file to edit")
    ide = s.start_ide("run4", [source])
    main = d.wait_ready(ide)
    expect(ide.wait_trace("editor "), "editor " + source, "the file shown")
    # The caret starts at the top: down a line, into the second word.
    s.key("Down", "ctrl+Right", "Right")
    s.key("ctrl+shift+F1")
    d.expect_requests(["/search?q=needle_word"], "Ctrl+Shift+F1 on the word at the caret")
    win = s.wait_window(TITLE)
    log("the word at the caret was searched with the current engine")
    # The keys stay in the editor: Esc closes nothing, and typing edits the file.
    s.wait_active(main, "the main window again after the search")
    s.key("Escape")
    time.sleep(0.3)
    if not s.windows(TITLE):
        raise Failure("Esc in the editor closed the Web Search window")
    s.key("End")
    s.type(" // seen")
    s.key("ctrl+s")
    wait_for(lambda: "needle_word = 2; // seen\n" in open(source, encoding="utf-8").read(), 10,
             "the typed text saved into the file")
    log("the keys stayed in the editor after the search")

    # The same word selected, then the context menu from a right click on it.
    s.key("Home", "ctrl+Right", "ctrl+shift+Right")
    time.sleep(0.3)
    before = set(s.windows(cls="hostide"))
    s.click(*selection_centre(s, main), button=3)
    wait_for(lambda: set(s.windows(cls="hostide")) - before, 10, "the editor's context menu")
    time.sleep(0.3)
    s.key("w")  # Search &With: the other engine is its first item
    time.sleep(0.4)
    s.key("Return")
    d.expect_requests(["/search?q=needle_word", "/second?q=needle_word"],
                      "Search With from the context menu")
    s.wait_active(main, "the main window after Search With")
    log("Search With from a right click searched with the other engine")
    d.quit(ide)
    desk = read_ini(s.desktop)
    expect((desk["Editor"].get("File0"), desk["Editor"].get("Line0")), (source, "1"),
           "the open file and its caret line in the desktop file")
    state = desk["Zenquil"]
    expect((state.get("Last Query"), state.get("Last Search Engine")), ("needle_word", "Second"),
           "the window's query and engine in the desktop file")

    log("fifth run: no file named, the desktop brings it back")
    with s.server.lock:
        s.server.requests.clear()
    ide = s.start_ide("run5")
    main = d.wait_ready(ide)
    expect(ide.wait_trace("editor "), "editor " + source, "the file restored")
    # The query box kept its query: Enter there searches it again.
    win = d.focus_from_window_menu()
    s.key("Return")
    d.expect_requests(["/second?q=needle_word"], "the restored query")
    # The first engine chosen in the window (the engine box is before the query box) ...
    s.key("shift+Tab", "Up")
    time.sleep(0.3)
    # ... and back in the editor, the caret is where it was: at the end of the word.
    s.run(["xdotool", "windowactivate", "--sync", str(main)])
    s.wait_active(main, "the main window")
    s.key("ctrl+shift+F1")
    d.expect_requests(["/second?q=needle_word", "/search?q=needle_word"],
                      "Ctrl+Shift+F1 at the restored caret")
    log("file, caret, query and engine restored")
    d.quit(ide)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--hostide", required=True)
    p.add_argument("--package", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--keep", action="store_true", help="keep the session's files")
    p.add_argument("--budget", type=float, default=110, help="seconds before giving up")
    a = p.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP

    def scenario(session):
        run(session)
        run_discovery(session)
        run_editor(session)
        run_suggestions(session)

    def print_output(session):
        try:
            session.screenshot("root", os.path.join(session.dir, "failure.png"))
        except Failure:
            pass
        for label in ("run1", "run2", "run3", "run4", "run5", "run6"):
            path = os.path.join(session.dir, label + ".err")
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    print("---- hostide stderr (%s):\n%s" % (label, f.read()[-2500:]))

    return xsession.run_scenario((a.hostide, a.package, a.source), a.keep, a.budget,
                                 scenario, print_output)


if __name__ == "__main__":
    sys.exit(main())
