"""The viewer in a real browser: the site served on 127.0.0.1, opened in
headless Chromium and driven through its DevTools protocol, held against
yoxrender, which draws the same pages on the raster host.

    python3 browser_test.py --site DIR --yoxrender PATH --source DIR CASE

Each CASE is one ctest test (tests/web/CMakeLists.txt); `list` prints them.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "testing")]
from chromium import Chromium, ProtocolError, SiteServer  # noqa: E402
from png_pixels import decode_png  # noqa: E402

# The page's ink agrees with yoxrender's by the measure of the host
# agreement test (tests/app/host_agreement_test.cpp): each page reduced to
# ink where its grey level is below the middle, and the pixels whose ink
# differs, per pixel inked by either.
INK_THRESHOLD = 128
# Measured over the corpus at these views: 0 to 6.6 % (4.5 % at most on the
# pages of text; more where a page is mostly missing-glyph boxes). Chromium
# draws the same hinted outlines at the same places (the missing-glyph box,
# for one, lies on the very same pixels), but its rasteriser maps coverage
# to grey a little lighter than FreeType's: a pixel half covered is 130 in
# the canvas and 123 in cairo's page, and so falls on the other side of the
# middle. A page one pixel lower differs by over 40 %, a glyph a quarter of
# a pixel to the right by 16 %.
INK_TOLERANCE = 0.08
# That tolerance would hide a missing underline or rule, so a second
# measure, blind to the smoothing of edges, holds what is drawn where: ink
# in one page with not even a trace of ink (grey below TRACE_THRESHOLD)
# within one pixel of it in the other, per pixel inked by either. Measured
# over the corpus: 0; a page without its underlines has 1.1 to 1.7 %.
TRACE_THRESHOLD = 192
STRAY_TOLERANCE = 0.002

VIEWS = [(640, 480), (300, 200)]
# The page moves by Page Down before the scrolled comparison.
VK_NEXT, VK_END, VK_HOME, VK_DOWN = 0x22, 0x23, 0x24, 0x28
SB_THUMB = 17  # the scroll bar's width and its thumb's side, in CSS pixels

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def grey(rgb):
    return [(299 * rgb[i] + 587 * rgb[i + 1] + 114 * rgb[i + 2]) // 1000
            for i in range(0, len(rgb), 3)]


def ink_difference(a, b):
    ink_a = [g < INK_THRESHOLD for g in grey(a)]
    ink_b = [g < INK_THRESHOLD for g in grey(b)]
    differing = sum(1 for x, y in zip(ink_a, ink_b) if x != y)
    inked = sum(1 for x, y in zip(ink_a, ink_b) if x or y)
    return differing / inked if inked else 0.0


def near(marked, width, height):
    """Where a page has a marked pixel within one pixel (the 3 x 3 around)."""
    rows = [marked[y * width:(y + 1) * width] for y in range(height)]
    wide = [[row[x] or (x > 0 and row[x - 1]) or (x + 1 < width and row[x + 1])
             for x in range(width)] for row in rows]
    return [wide[y][x] or (y > 0 and wide[y - 1][x]) or (y + 1 < height and wide[y + 1][x])
            for y in range(height) for x in range(width)]


def stray_ink(a, b, width, height):
    """Pixels inked in one page where the other has not even a trace of
    ink within a pixel of them, per pixel inked by either: blind to how
    glyph edges are smoothed, and so sharp for what is missing, added or
    moved (a rule, an underline, a glyph, a box)."""
    grey_a, grey_b = grey(a), grey(b)
    ink_a = [g < INK_THRESHOLD for g in grey_a]
    ink_b = [g < INK_THRESHOLD for g in grey_b]
    trace_a = near([g < TRACE_THRESHOLD for g in grey_a], width, height)
    trace_b = near([g < TRACE_THRESHOLD for g in grey_b], width, height)
    stray = sum(1 for i in range(len(ink_a))
                if (ink_a[i] and not trace_b[i]) or (ink_b[i] and not trace_a[i]))
    inked = sum(1 for x, y in zip(ink_a, ink_b) if x or y)
    return stray / inked if inked else 0.0


class Run:
    """The site with the corpus beside it, served, and yoxrender."""

    def __init__(self, options):
        self.options = options
        self.work = tempfile.mkdtemp(prefix="yox-web-test-")
        self.site = os.path.join(self.work, "site")
        os.mkdir(self.site)
        for entry in os.listdir(options.site):
            os.symlink(os.path.join(os.path.abspath(options.site), entry),
                       os.path.join(self.site, entry))
        self.corpus_dir = os.path.join(self.site, "corpus")
        os.mkdir(self.corpus_dir)
        self.corpus = []
        for folder, extension in (("examples", ".yox"), ("tests/render/golden", ".yox"),
                                  ("tests/robust/fuzz_regressions", "")):
            path = os.path.join(options.source, folder)
            for name in sorted(os.listdir(path)):
                if name.endswith(extension) and os.path.isfile(os.path.join(path, name)):
                    shutil.copy(os.path.join(path, name), self.corpus_dir)
                    self.corpus.append(name)
        self.server = SiteServer(self.site)

    def yoxrender(self, *args):
        result = subprocess.run([self.options.yoxrender, *args], capture_output=True,
                                cwd=self.corpus_dir)
        check(result.returncode == 0, f"yoxrender {' '.join(args)}: {result.stderr!r}")
        return result.stdout

    def close(self):
        self.server.close()
        shutil.rmtree(self.work, ignore_errors=True)


class Viewer:
    """The page in one browser, with what its console said."""

    def __init__(self, run, width=657, height=500, scale=1.0):
        self.run = run
        self.scale = scale
        self.browser = Chromium(width, height, scale)

    def open(self, query):
        self.browser.open(self.run.server.url("index.html" + query))

    def paints(self):
        """The trace's records, paint by paint, as the console printed them."""
        blocks = []
        for line in self.browser.console_lines():
            if line.startswith('{"op":"paint"'):
                blocks.append([])
            if blocks and line.startswith('{"op":'):
                blocks[-1].append(line)
        return blocks

    def last_paint(self):
        blocks = self.paints()
        return json.loads(blocks[-1][0]) if blocks else None

    def settle(self, expected=None, timeout=20.0):
        """Waits until the program has painted (a paint of the expected size,
        when given) and every font it asked for is drawn."""
        deadline = time.monotonic() + timeout
        while True:
            paint = self.last_paint()
            if paint and (expected is None or
                          (paint["width"], paint["height"]) == expected):
                break
            check(time.monotonic() < deadline, f"no paint of {expected}: last {paint}")
            time.sleep(0.02)
        self.browser.evaluate("""new Promise((done) => document.fonts.ready.then(() =>
            requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 20)))))""")

    def state(self):
        return self.browser.evaluate("""(() => ({
            ended: !document.getElementById('yox-ended').hidden,
            endedText: document.getElementById('yox-ended-text').textContent,
            box: document.getElementById('yox-box').open,
            caption: document.getElementById('yox-box-caption').textContent,
            boxText: document.getElementById('yox-box-text').textContent,
            barVisible: !document.getElementById('yox-scrollbar').classList.contains('yox-hidden'),
            barWidth: document.getElementById('yox-scrollbar').offsetWidth,
            menuHeight: document.getElementById('yox-menubar').offsetHeight,
            scroll: Number(document.getElementById('yox-scrollbar').getAttribute('aria-valuenow')),
            title: document.title,
            pageText: Array.from(document.getElementById('yox-page-text').children,
                                 (line) => line.textContent),
        }))()""")

    def size_client(self, width, height):
        """Sizes the browser's window so that the client area is
        width x height, with the scroll bar beside it or not, as the
        document leaves it."""
        state = self.state()
        bar = SB_THUMB if state["barVisible"] else 0
        self.browser.set_viewport(width + bar, height + state["menuHeight"], self.scale)
        self.settle((width, height))

    def trace_text(self):
        return "".join(line + "\n" for line in self.paints()[-1])

    def key(self, virtual_key, key, code=None):
        self.browser.key(key, code=code, key_code=virtual_key)

    def alt_key(self, letter):
        b = self.browser
        b.call("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Alt",
                                          "code": "AltLeft", "windowsVirtualKeyCode": 18,
                                          "modifiers": 1})
        b.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": letter,
                                          "code": f"Key{letter.upper()}",
                                          "windowsVirtualKeyCode": ord(letter.upper()),
                                          "modifiers": 1})
        b.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": letter,
                                          "code": f"Key{letter.upper()}",
                                          "windowsVirtualKeyCode": ord(letter.upper()),
                                          "modifiers": 1})
        b.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Alt", "code": "AltLeft",
                                          "windowsVirtualKeyCode": 18, "modifiers": 0})

    def letter(self, letter):
        self.browser.key(letter, code=f"Key{letter.upper()}", key_code=ord(letter.upper()),
                         text=letter)

    def wait_state(self, test, what, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            if test(state):
                return state
            check(time.monotonic() < deadline, f"{what}: the page is {state}")
            time.sleep(0.05)

    def close(self):
        self.browser.close()


def compare_page(run, viewer, name, width, height, scroll):
    """The page's trace and ink against yoxrender's at the same view; the
    ink difference."""
    where = f"{name} at {width}x{height} from line {scroll}"
    args = ["--size", f"{width}x{height}", "--scroll", str(scroll), name]
    expected = run.yoxrender("--metrics", "fonts", "--trace", "-", *args)
    actual = viewer.trace_text().encode()
    check(actual == expected, f"{where}: the traces differ\n--- page\n"
          f"{actual.decode()[:1500]}\n--- yoxrender\n{expected.decode()[:1500]}")
    png = os.path.join(run.work, "page.png")
    run.yoxrender("-o", png, *args)
    ref_width, ref_height, ref = decode_png(open(png, "rb").read())
    page_width, page_height, page = viewer.browser.canvas_pixels()
    check((page_width, page_height) == (ref_width, ref_height) == (width, height),
          f"{where}: canvas {page_width}x{page_height}, page {ref_width}x{ref_height}")
    difference = ink_difference(page, ref)
    check(difference <= INK_TOLERANCE, f"{where}: ink differs by {difference:.4f}")
    stray = stray_ink(page, ref, width, height)
    check(stray <= STRAY_TOLERANCE, f"{where}: {stray:.4f} of the ink is far from the other's")
    if name == "tour.yox" and scroll == 0:
        # The measures are sharp enough to see a layout that is off: the
        # same page one pixel lower.
        row = 3 * width
        lower = b"\xff" * row + page[:-row]
        check(ink_difference(lower, ref) > 4 * INK_TOLERANCE,
              f"{where}: the ink measure does not see a page one pixel lower")
    return difference


@case
def pages_match_yoxrender(run):
    """Every corpus document at each view, from the top and after Page Down:
    the trace that the page prints is yoxrender's to the byte, and the
    canvas's ink is yoxrender's page's."""
    worst = 0.0
    viewer = Viewer(run)
    try:
        for name in run.corpus:
            for width, height in VIEWS:
                viewer.open(f"?doc=corpus/{name}&trace")
                viewer.settle()
                viewer.size_client(width, height)
                worst = max(worst, compare_page(run, viewer, name, width, height, 0))
                before = len(viewer.paints())
                viewer.key(VK_NEXT, "PageDown")
                scroll = viewer.state()["scroll"]
                if scroll > 0:
                    viewer.wait_state(lambda s: len(viewer.paints()) > before,
                                      f"{name}: no paint after Page Down")
                    viewer.settle((width, height))
                    check(viewer.last_paint()["scroll"] == scroll,
                          f"{name}: painted {viewer.last_paint()}, bar at {scroll}")
                    worst = max(worst, compare_page(run, viewer, name, width, height, scroll))
    finally:
        viewer.close()
    print(f"worst ink difference {worst:.4f} over {len(run.corpus)} documents")


@case
def sharp_at_twice_the_pixels(run):
    """At a device pixel ratio of 2 the canvas has twice the pixels each way
    and its ink is yoxrender's page at --scale 2: the text is drawn at the
    device's size, not enlarged."""
    viewer = Viewer(run, scale=2.0)
    try:
        viewer.open("?doc=corpus/tour.yox&trace")
        viewer.settle()
        viewer.size_client(320, 240)
        png = os.path.join(run.work, "page.png")
        run.yoxrender("--size", "320x240", "--scale", "2", "-o", png, "tour.yox")
        _, _, ref = decode_png(open(png, "rb").read())
        width, height, page = viewer.browser.canvas_pixels()
        check((width, height) == (640, 480), f"canvas {width}x{height}")
        difference = ink_difference(page, ref)
        check(difference <= INK_TOLERANCE, f"ink differs by {difference:.4f}")
        stray = stray_ink(page, ref, width, height)
        check(stray <= STRAY_TOLERANCE, f"{stray:.4f} of the ink is far from the other's")
    finally:
        viewer.close()


def scroll_positions(viewer, action, count=1):
    """The scroll positions of the paints that an action caused."""
    before = len(viewer.paints())
    action()
    viewer.browser.evaluate("new Promise((done) => setTimeout(done, 50))")
    viewer.settle()
    return [json.loads(block[0])["scroll"] for block in viewer.paints()[before:]]


def thumb_places(viewer):
    """Where the scroll bar's thumb is along its track and where the bar's
    position puts it, in CSS pixels from the track's top, by the page's
    layout."""
    return viewer.browser.evaluate("""(() => {
        const bar = document.getElementById('yox-scrollbar');
        const track = bar.querySelector('.yox-track').getBoundingClientRect();
        const thumb = bar.querySelector('.yox-thumb').getBoundingClientRect();
        const [min, max, pos] = ['aria-valuemin', 'aria-valuemax', 'aria-valuenow']
            .map((name) => Number(bar.getAttribute(name)));
        const span = Math.max(0, track.height - thumb.height);
        return [thumb.top - track.top, max === min ? 0 : (pos - min) / (max - min) * span];
    })()""")


@case
def keys_wheel_and_scroll_bar_move_the_page(run):
    """Down, Page Down, End and Home, a notch of the wheel (three lines, as
    the desktop's default), the bar's arrows and page areas, and a drag of
    its thumb move the page as on the desktop."""
    viewer = Viewer(run)
    try:
        viewer.open("?doc=corpus/long.yox&trace")
        viewer.settle()
        viewer.size_client(640, 480)
        last = lambda: viewer.last_paint()["scroll"]  # noqa: E731
        steps = [
            ("Down", lambda: viewer.key(VK_DOWN, "ArrowDown"), 1),
            ("Page Down", lambda: viewer.key(VK_NEXT, "PageDown"), 11),
            ("End", lambda: viewer.key(VK_END, "End"), 322),
            ("Home", lambda: viewer.key(VK_HOME, "Home"), 0),
            ("a wheel notch away", lambda: viewer.browser.mouse(
                "mouseWheel", 300, 200, deltaX=0, deltaY=100), 3),
            ("a wheel notch back", lambda: viewer.browser.mouse(
                "mouseWheel", 300, 200, deltaX=0, deltaY=-100), 0),
        ]
        for what, action, expected in steps:
            scroll_positions(viewer, action)
            check(last() == expected, f"{what}: at line {last()}, not {expected}")

        bar = viewer.browser.evaluate("""(() => {
            const r = (e) => e.getBoundingClientRect().toJSON();
            const q = (s) => document.querySelector(s);
            return { down: r(q('.yox-down')), up: r(q('.yox-up')),
                     track: r(q('.yox-track')), thumb: r(q('.yox-thumb')) };
        })()""")
        x = bar["track"]["x"] + SB_THUMB / 2
        scroll_positions(viewer, lambda: viewer.browser.click(x, bar["down"]["y"] + 8))
        check(last() == 1, f"the lower arrow: at line {last()}")
        scroll_positions(viewer, lambda: viewer.browser.click(x, bar["up"]["y"] + 8))
        check(last() == 0, f"the upper arrow: at line {last()}")
        below_thumb = bar["track"]["y"] + bar["track"]["height"] - 4
        scroll_positions(viewer, lambda: viewer.browser.click(x, below_thumb))
        check(last() == 10, f"the page area below the thumb: at line {last()}")
        scroll_positions(viewer, lambda: viewer.key(VK_HOME, "Home"))

        # The thumb dragged to the middle of its way: each move is a
        # thumb-track position, the release the thumb's position.
        track_top = bar["track"]["y"]
        span = bar["track"]["height"] - SB_THUMB
        grab_y = bar["thumb"]["y"] + SB_THUMB / 2

        def drag():
            b = viewer.browser
            b.mouse("mouseMoved", x, grab_y)
            b.mouse("mousePressed", x, grab_y, buttons=1, button="left")
            for step in range(1, 11):
                b.mouse("mouseMoved", x, grab_y + span / 2 * step / 10, buttons=1)
            b.mouse("mouseReleased", x, grab_y + span / 2, buttons=0, button="left")

        positions = scroll_positions(viewer, drag)
        expected = round(322 * (span / 2) / span)
        check(len(positions) >= 2 and positions[-1] == expected and
              positions == sorted(positions),
              f"the drag: painted at {positions}, to end at {expected}")
        thumb_top = viewer.browser.evaluate(
            "document.querySelector('.yox-thumb').getBoundingClientRect().y")
        check(abs(thumb_top - (track_top + span / 2)) <= 1,
              f"the thumb stays where it was dropped: {thumb_top}")

        # The thumb follows the window's height, at the end of the document
        # and in its middle.
        for keys, height in ((lambda: None, 300), (lambda: viewer.key(VK_END, "End"), 300),
                             (lambda: None, 600)):
            scroll_positions(viewer, keys)
            viewer.size_client(640, height)
            at, expected = thumb_places(viewer)
            check(abs(at - expected) <= 1, f"at {height} px high the thumb is {at} px down "
                  f"its track, not {expected} (line {last()})")
    finally:
        viewer.close()


@case
def resizing_the_window_lays_the_page_out_again(run):
    """The client area follows the browser window's size: a narrower
    window paints the page again, wrapped at its width, as yoxrender does."""
    viewer = Viewer(run)
    try:
        viewer.open("?doc=corpus/tour.yox&trace")
        viewer.settle()
        viewer.size_client(640, 480)
        viewer.size_client(300, 200)
        expected = run.yoxrender("--metrics", "fonts", "--trace", "-", "--size", "300x200",
                                 "tour.yox")
        check(viewer.trace_text().encode() == expected, "the resized page differs")
    finally:
        viewer.close()


def open_with_chooser(viewer, path):
    """File > Open from the keyboard (Alt+F, O), answered with `path`."""
    b = viewer.browser
    b.call("Page.setInterceptFileChooserDialog", {"enabled": True})
    viewer.alt_key("f")
    check(b.evaluate("!document.querySelector('.yox-popup').hidden"),
          "Alt+F does not open the File menu")
    viewer.letter("o")
    chooser = b.wait_event("Page.fileChooserOpened")
    accept = b.evaluate("document.getElementById('yox-chooser').accept")
    check(accept == ".yox", f"the chooser offers {accept!r}, not *.yox only")
    b.call("DOM.setFileInputFiles", {"files": [path],
                                     "backendNodeId": chooser["backendNodeId"]})


@case
def file_open_and_a_dropped_file_open_documents(run):
    """File > Open through the browser's chooser (only *.yox offered) opens
    the chosen document; a file dropped on the page opens too; Cancel
    changes nothing."""
    viewer = Viewer(run)
    try:
        viewer.open("?trace")
        viewer.settle()
        viewer.size_client(640, 480)
        check(viewer.state()["pageText"] == [], "an empty window has text")
        open_with_chooser(viewer, os.path.join(run.corpus_dir, "tour.yox"))
        viewer.wait_state(lambda s: s["pageText"][:1] == ["A Tour of YOX"],
                          "the chosen document is not shown")
        viewer.settle((640, 480))
        expected = run.yoxrender("--metrics", "fonts", "--trace", "-", "--size", "640x480",
                                 "tour.yox")
        check(viewer.trace_text().encode() == expected, "the chosen document's page differs")

        # Cancelled: the document and its place stay.
        viewer.key(VK_NEXT, "PageDown")
        viewer.wait_state(lambda s: s["scroll"] == 10, "Page Down")
        b = viewer.browser
        viewer.alt_key("f")
        viewer.letter("o")
        b.wait_event("Page.fileChooserOpened")
        b.call("Page.setInterceptFileChooserDialog", {"enabled": False})
        b.evaluate("document.getElementById('yox-chooser').dispatchEvent(new Event('cancel'))")
        # The program is back from the chooser and at the same place.
        viewer.key(VK_DOWN, "ArrowDown")
        viewer.wait_state(lambda s: s["scroll"] == 11, "after Cancel, Down does not move")
        check(viewer.last_paint()["scroll"] == 11, "after Cancel, no paint of line 11")

        # Dropped: opened as if the chooser had chosen it.
        long_path = os.path.join(run.corpus_dir, "long.yox")
        drag = {"items": [], "files": [long_path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            b.call("Input.dispatchDragEvent", {"type": kind, "x": 300, "y": 200, "data": drag})
        viewer.wait_state(lambda s: s["pageText"][:1] == ["A Long Document"] and
                          s["scroll"] == 0, "the dropped file is not shown")
        viewer.settle((640, 480))
        expected = run.yoxrender("--metrics", "fonts", "--trace", "-", "--size", "640x480",
                                 "long.yox")
        check(viewer.trace_text().encode() == expected, "the dropped document's page differs")
    finally:
        viewer.close()


@case
def a_missing_document_ends_with_status_254(run):
    """?doc= naming no file of the site: the -002 box, modal, with the
    caption "Error" and one OK; after OK the page says that the program
    ended with status 254 and offers to start it again."""
    viewer = Viewer(run)
    try:
        viewer.open("?doc=corpus/no-such-document.yox")
        state = viewer.wait_state(lambda s: s["box"], "no box")
        check(state["caption"] == "Error" and
              state["boxText"] == "yoxview Runtime Error -002",
              f"the box says {state['caption']!r}: {state['boxText']!r}")
        check(viewer.browser.evaluate("document.querySelector('#yox-box:modal') !== null"),
              "the box is not modal")
        check(not state["ended"], "ended before OK")
        viewer.browser.evaluate("document.getElementById('yox-box-ok').click()")
        state = viewer.wait_state(lambda s: s["ended"], "not ended after OK")
        check(state["endedText"] == "yoxview has ended with status 254.",
              f"the page says {state['endedText']!r}")
        check(viewer.browser.evaluate("!document.getElementById('yox-restart').hidden"),
              "no way to start again")
    finally:
        viewer.close()


@case
def exit_ends_with_status_0_and_the_viewer_starts_again(run):
    """File > Exit (by the mouse, then by Alt+F, X after starting again)
    ends the program with status 0; Start again runs it afresh with the
    page's document."""
    viewer = Viewer(run)
    try:
        viewer.open("?doc=corpus/tour.yox&trace")
        viewer.settle()
        check(viewer.state()["title"] == "The YOX-Viewer", "the title")
        b = viewer.browser
        box = b.evaluate(
            "document.querySelector('.yox-menu-title').getBoundingClientRect().toJSON()")
        b.click(box["x"] + 5, box["y"] + 5)
        item = b.evaluate("""Array.from(document.querySelectorAll('.yox-item'))
            .find((i) => i.textContent.startsWith('Exit')).getBoundingClientRect().toJSON()""")
        b.click(item["x"] + 5, item["y"] + 5)
        state = viewer.wait_state(lambda s: s["ended"], "File > Exit did not end it")
        check(state["endedText"] == "yoxview has ended with status 0.", state["endedText"])

        before = len(viewer.paints())
        b.evaluate("document.getElementById('yox-restart').click()")
        viewer.wait_state(lambda s: not s["ended"] and len(viewer.paints()) > before,
                          "no second start")
        viewer.settle()
        check(viewer.state()["pageText"][:1] == ["A Tour of YOX"], "the second start's page")
        viewer.alt_key("f")
        viewer.letter("x")
        state = viewer.wait_state(lambda s: s["ended"], "Alt+F, X did not end it")
        check(state["endedText"] == "yoxview has ended with status 0.", state["endedText"])
    finally:
        viewer.close()


@case
def the_page_text_is_there_for_screen_readers(run):
    """The page's text, gathered from the paint as the desktop host gathers
    it (a line per top edge, a tab for room between runs), is in the DOM,
    readable and not visible, and follows every paint."""
    viewer = Viewer(run)
    try:
        viewer.open("?doc=corpus/tour.yox")
        viewer.wait_state(lambda s: s["pageText"], "no page text")
        text = viewer.state()["pageText"]
        check(text[:3] == ["A Tour of YOX",
                           "Every tag of the format, each one at work on a line of its own.",
                           "Page Down, Page Up, Home, End and the arrow keys move through it."],
              f"the page text begins {text[:3]}")
        role = viewer.browser.evaluate("""(() => {
            const e = document.getElementById('yox-page-text');
            const r = e.getBoundingClientRect();
            return [e.getAttribute('role'), e.getAttribute('aria-label'), r.width * r.height,
                    getComputedStyle(e).clipPath];
        })()""")
        check(role[0] == "document" and role[1] == "The YOX-Viewer" and role[2] <= 1,
              f"the text's element: {role}")
        viewer.key(VK_NEXT, "PageDown")
        viewer.wait_state(lambda s: s["pageText"] and s["pageText"][0] != text[0],
                          "the text did not follow the paint")
        # Tabs: the colour table of long.yox has room between its columns.
        viewer.open("?doc=corpus/long.yox")
        viewer.wait_state(lambda s: any("\t" in line for line in s["pageText"]),
                          "no tab in the text of a page with tab stops")
    finally:
        viewer.close()


def pdf_blocks(run, *args):
    """The lines of yoxrender's tagged PDF of a page, in reading order, as
    pdfinfo reads its structure: (tag, text) with tags P and H1 to H6."""
    pdf = os.path.join(run.work, "page.pdf")
    run.yoxrender("-o", pdf, *args)
    result = subprocess.run(["pdfinfo", "-struct-text", pdf], capture_output=True, text=True)
    check(result.returncode == 0, f"pdfinfo: {result.stderr}")
    blocks = []
    for line in result.stdout.splitlines():
        if line.startswith("  ") and line.endswith(" (block)"):
            blocks.append([line.split()[0], ""])
        elif line.startswith('    "') and blocks:
            blocks[-1][1] += line.strip()[1:-1]
    return [tuple(block) for block in blocks]


def trace_lines(trace):
    """The text records of a paint's trace, a list per line (a top edge)."""
    lines = []
    for record in map(json.loads, trace.splitlines()):
        if record["op"] != "text" or not record["text"]:
            continue
        if not lines or lines[-1][0]["y"] != record["y"]:
            lines.append([])
        lines[-1].append(record)
    return lines


def accessible_headings(browser):
    """The headings of the page's accessibility tree, as a screen reader
    finds them: (H and the level, name)."""
    browser.call("Accessibility.enable")
    headings = []
    for node in browser.call("Accessibility.getFullAXTree")["nodes"]:
        if node.get("ignored") or node.get("role", {}).get("value") != "heading":
            continue
        properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        headings.append((f"H{properties.get('level')}", node.get("name", {}).get("value")))
    return headings


@case
def the_page_text_has_headings_and_marks(run):
    """The text for screen readers is built as the page: each line a
    paragraph, or the heading of its level where yoxrender's tagged PDF of
    the same page has one (the level of the look its first run is drawn
    in), and in it the runs that the trace draws bold, italic, underlined
    and struck out marked <b>, <i>, <u> and <s>; a heading's own look is
    said by the heading, not by <b>. The whole tour is in view, at two
    widths."""
    viewer = Viewer(run)
    try:
        for width, height in ((640, 1800), (300, 2600)):
            viewer.open("?doc=corpus/tour.yox&trace")
            viewer.settle()
            viewer.size_client(width, height)
            where = f"tour.yox at {width}x{height}"
            lines = trace_lines(viewer.trace_text())
            check(lines and max(r["y"] + r["h"] for r in lines[-1]) <= height,
                  f"{where}: the document is not all in view")
            shown = viewer.browser.evaluate("""Array.from(
                document.getElementById('yox-page-text').children, (line) => {
                  const marked = (tag) => Array.from(line.querySelectorAll(tag),
                                                     (e) => e.textContent).join('');
                  return [line.tagName, line.textContent,
                          ['b', 'i', 'u', 's'].map(marked)];
                })""")
            blocks = pdf_blocks(run, "--size", f"{width}x{height}", "tour.yox")
            check(any(tag != "P" for tag, _ in blocks), f"{where}: the PDF has no headings")
            # Compared word by word: the PDF keeps the room between runs as
            # a space, and pdfinfo reads two spaces as one.
            tags = [(tag, " ".join(text.split())) for tag, text, _ in shown]
            blocks = [(tag, " ".join(text.split())) for tag, text in blocks]
            check(tags == blocks, f"{where}: the lines differ from the PDF's:\n"
                  + "\n".join(f"{a} | {b}" for a, b in zip(tags, blocks)
                               if a != b)[:2000] + f"\n({len(tags)} and {len(blocks)} lines)")
            check(len(shown) == len(lines), f"{where}: {len(shown)} lines, the trace {len(lines)}")
            for (tag, text, marks), records in zip(shown, lines):
                heading_look = (records[0]["height"], records[0]["weight"])
                expected = [
                    "".join(r["text"] for r in records if r["weight"] > 550 and
                            (tag == "P" or (r["height"], r["weight"]) != heading_look)),
                    "".join(r["text"] for r in records if r["italic"]),
                    "".join(r["text"] for r in records if r["underline"]),
                    "".join(r["text"] for r in records if r["strike"]),
                ]
                check(marks == expected, f"{where}: {tag} {text!r} is marked {marks}, "
                      f"drawn {expected}")
            for k, tag in enumerate("bius"):
                check(any(marks[k] for _, _, marks in shown), f"{where}: no <{tag}> at all")
            # What a screen reader moves by: the headings of the browser's
            # accessibility tree, with their levels.
            told = accessible_headings(viewer.browser)
            headings = [(tag, text) for tag, text in tags if tag != "P"]
            check(told == headings, f"{where}: the accessibility tree's headings are {told}, "
                  f"the page's {headings}")
        # A screen reader is told the marks' weight and slant, which the
        # browser takes from the computed style; the text itself, not shown,
        # is laid out in the site's own face, so that the first page's frame
        # looks up no bold or italic face of the system for it.
        b = viewer.browser
        styles = b.evaluate("""['b', 'i'].map((tag) => {
            const style = getComputedStyle(document.querySelector('#yox-page-text ' + tag));
            return [Number(style.fontWeight), style.fontStyle];
        })""")
        check(styles[0][0] >= 700 and styles[1][1] == "italic",
              f"the marks' weight and slant: <b> {styles[0]}, <i> {styles[1]}")
        b.call("DOM.enable")
        b.call("CSS.enable")
        root = b.call("DOM.getDocument")["root"]["nodeId"]
        for tag in ("b", "i"):
            node = b.call("DOM.querySelector",
                          {"nodeId": root, "selector": f"#yox-page-text {tag}"})["nodeId"]
            fonts = b.call("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]
            check(fonts and all(font["isCustomFont"] for font in fonts),
                  f"<{tag}> of the text for screen readers is laid out in {fonts}")
    finally:
        viewer.close()


@case
def a_page_is_drawn_once_the_faces_it_uses_have_arrived(run):
    """While a face that the first page uses is still on its way, the page
    shows the window's background and nothing of the page, neither on the
    canvas nor in the text for screen readers, and the program has painted
    once (the client area it painted had its scroll bar from the start: no
    second paint for a size it knew); once the face is there that paint is
    drawn whole, as yoxrender draws the page, with its text, and the
    program is not asked to paint the same again. The window, laid out at
    once, is not painted before its first page for half a second at most,
    however long the face takes."""
    viewer = Viewer(run)
    b = viewer.browser
    try:
        b.call("Fetch.enable", {"patterns": [{"urlPattern": "*LiberationSans-Italic.ttf*"}]})
        # Not open(): the page's load waits for the face that is held.
        b.call("Page.navigate", {"url": run.server.url("index.html?doc=corpus/tour.yox&trace")})
        held = b.wait_event("Fetch.requestPaused")
        deadline = time.monotonic() + 20.0
        while not viewer.paints():
            check(time.monotonic() < deadline, "the program has not painted")
            time.sleep(0.02)
        # Nothing of the window, nor the grey behind it, is shown before the
        # page (unless half a second has gone by already).
        shown = """[getComputedStyle(document.getElementById('yox-window')).visibility,
                    getComputedStyle(document.body).backgroundColor, performance.now()]"""
        visibility, behind, since_start = b.evaluate(shown)
        check((visibility == "hidden" and behind == "rgb(255, 255, 255)") or since_start >= 500,
              f"the window is {visibility} on {behind} {since_start:.0f} ms after the page's "
              "start, before its first page is drawn")
        b.evaluate("new Promise((done) => setTimeout(done, 300))")
        check(len(viewer.paints()) == 1, f"{len(viewer.paints())} paints before the face came")
        check(viewer.state()["pageText"] == [],
              "the text for screen readers is there before the page is drawn")
        width, height, pixels = b.canvas_pixels()
        check(width > 0 and set(pixels) == {0xFF},
              f"the page shows more than its background before its faces: "
              f"{len(set(pixels))} levels")
        check(not b.evaluate("performance.getEntriesByName('yoxview: first page').length"),
              "the first page was marked before its faces")
        b.wait_for(f"{shown}[0] === 'visible'", timeout=5.0)
        b.call("Fetch.continueRequest", {"requestId": held["requestId"]})
        b.wait_for("performance.getEntriesByName('yoxview: first page').length > 0")
        viewer.settle()
        check(len(viewer.paints()) == 1, f"{len(viewer.paints())} paints in all, not 1")
        check(viewer.state()["pageText"], "no text for screen readers once the page is drawn")
        size = viewer.last_paint()
        compare_page(run, viewer, "tour.yox", size["width"], size["height"], 0)
    finally:
        viewer.close()


@case
def the_program_starts_where_the_server_does_not_type_webassembly(run):
    """A server that sends the program as plain bytes (not application/wasm,
    which compiling it as it arrives needs) still serves a viewer that
    starts and draws the page as yoxrender does."""
    viewer = Viewer(run)
    b = viewer.browser
    try:
        b.call("Fetch.enable", {"patterns": [{"urlPattern": "*yoxview.wasm*",
                                              "requestStage": "Response"}]})
        b.call("Page.navigate", {"url": run.server.url("index.html?doc=corpus/tour.yox&trace")})
        retyped = 0
        deadline = time.monotonic() + 20
        while not b.evaluate("performance.getEntriesByName('yoxview: first page').length"):
            check(time.monotonic() < deadline, f"no first page ({retyped} responses retyped)")
            try:
                paused = b.wait_event("Fetch.requestPaused", timeout=0.2)
            except ProtocolError:
                continue
            body = b.call("Fetch.getResponseBody", {"requestId": paused["requestId"]})
            headers = [h for h in paused.get("responseHeaders", [])
                       if h["name"].lower() != "content-type"]
            b.call("Fetch.fulfillRequest", {
                "requestId": paused["requestId"], "responseCode": paused["responseStatusCode"],
                "responseHeaders": headers + [{"name": "Content-Type",
                                               "value": "application/octet-stream"}],
                "body": body["body"] if body["base64Encoded"] else
                base64.b64encode(body["body"].encode()).decode()})
            retyped += 1
        check(retyped > 0, "the program was not fetched through the retyping server")
        check(not viewer.state()["ended"], "the program ended")
        viewer.settle()
        size = viewer.last_paint()
        compare_page(run, viewer, "tour.yox", size["width"], size["height"], 0)
    finally:
        viewer.close()


@case
def nothing_is_loaded_from_outside_the_site(run):
    """Every request the page makes goes to the site itself."""
    viewer = Viewer(run)
    try:
        b = viewer.browser
        b.call("Network.enable")
        viewer.open("?doc=corpus/tour.yox&trace")
        viewer.settle()
        urls = list(b.requests)
        for wanted in ("/index.html", "/yoxview.wasm", "/fonts/LiberationSans-Regular.ttf"):
            check(any(wanted in u for u in urls), f"no request for {wanted} among {urls}")
        outside = [u for u in urls if not u.startswith(run.server.origin + "/")]
        check(not outside, f"requests outside the site: {outside}")
    finally:
        viewer.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site")
    parser.add_argument("--yoxrender")
    parser.add_argument("--source")
    parser.add_argument("case")
    options = parser.parse_args()
    if options.case == "list":
        print("\n".join(CASES))
        return 0
    run = Run(options)
    try:
        CASES[options.case](run)
    except Failure as failure:
        print(f"FAIL {options.case}: {failure}", file=sys.stderr)
        return 1
    finally:
        run.close()
    print(f"ok {options.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
