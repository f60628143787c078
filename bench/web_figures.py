"""One round of the browser benchmark (yox_web_bench): the viewer's page and
the equivalent HTML page of the peer benchmark, served side by side by the
same server on 127.0.0.1 and each opened in a fresh headless Chromium, and
what each cost. Prints one "name value" line per figure:

  viewer_first_page_ms       navigation to the frame that shows the viewer's
                             first page drawn whole (the page's "yoxview:
                             first page shown" mark), cold
  viewer_warm_first_page_ms  the same on a second visit in the same browser
  html_first_paint_ms        Chromium's first contentful paint of the HTML page
  html_warm_first_paint_ms   the same on a second visit
  floor_first_page_ms        the browser's floor (yox_bench_tool floor-page: the
                             same page drawn on a canvas in the same font files,
                             with no program), to its "yoxview: first page
                             shown" mark, cold
  viewer_script_bytes        bytes of JavaScript and WebAssembly the page fetched
  viewer_memory_kb           the browser's memory (the proportional set sizes of
  html_memory_kb             all its processes) with the page shown, and with
  blank_memory_kb            an empty page
  viewer_paint_ms            the median paint of the document's page in the
                             browser (the page's "yoxview: paint" measure)

    python3 web_figures.py --site DIR --document DOC --html PAGE.html
                           --floor FLOOR.html [--paints N] [--html-first]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "testing"))
from chromium import Chromium, SiteServer  # noqa: E402

VIEWPORT = (657, 500)  # a client area of 640 x 480 beside the bar, below the menu


def memory_kb(browser):
    """The proportional set sizes of the browser's processes, summed."""
    processes = browser.call("SystemInfo.getProcessInfo", session=False)["processInfo"]
    total = 0
    for process in processes:
        try:
            with open(f"/proc/{process['id']}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def settle(browser):
    browser.evaluate("new Promise((done) => requestAnimationFrame(() => "
                     "requestAnimationFrame(() => setTimeout(done, 100))))")


FIRST_PAGE = ("performance.getEntriesByName('yoxview: first page shown')"
              ".map((e) => e.startTime)[0]")
# The digest of a canvas's pixels, to hold the floor to the viewer's page.
def canvas_digest(browser, element):
    return browser.evaluate(f"""(async () => {{
        const canvas = document.getElementById('{element}');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        const digest = await crypto.subtle.digest('SHA-256', pixels.data);
        return [canvas.width, canvas.height,
                ...Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0'))].join(' ');
    }})()""")


FIRST_PAINT = ("performance.getEntriesByName('first-contentful-paint')"
               ".map((e) => e.startTime)[0]")


def viewer_figures(server, paints):
    figures = {}
    with Chromium(*VIEWPORT) as browser:
        browser.open(server.url("index.html?doc=bench.yox"))
        figures["viewer_first_page_ms"] = browser.wait_for(FIRST_PAGE)
        figures["viewer_canvas"] = canvas_digest(browser, "yox-canvas")
        figures["viewer_script_bytes"] = browser.evaluate(
            "performance.getEntriesByType('resource')"
            ".filter((e) => /\\.(js|wasm)$/.test(new URL(e.name).pathname))"
            ".reduce((sum, e) => sum + e.transferSize, 0)")
        settle(browser)
        figures["viewer_memory_kb"] = memory_kb(browser)
        # Each Down or Up makes one paint of the page; three turns of the
        # promise queue are enough for the program to have drawn it.
        durations = browser.evaluate(f"""(async () => {{
            const out = [];
            let last = null;
            for (let i = 0; i < {paints}; ++i) {{
              window.dispatchEvent(new KeyboardEvent('keydown',
                  {{ key: i % 2 ? 'ArrowUp' : 'ArrowDown' }}));
              for (let k = 0; k < 3; ++k) await null;
              const e = performance.getEntriesByName('yoxview: paint')[0];
              if (e !== last) {{ out.push(e.duration); last = e; }}
            }}
            return out;
        }})()""")
        if len(durations) < paints:
            raise SystemExit(f"web_figures: {len(durations)} paints of {paints}")
        figures["viewer_paint_ms"] = statistics.median(durations)
        browser.open(server.url("index.html?doc=bench.yox"))
        figures["viewer_warm_first_page_ms"] = browser.wait_for(FIRST_PAGE)
    return figures


def html_figures(server):
    figures = {}
    with Chromium(640, 480) as browser:
        browser.open(server.url("page.html"))
        figures["html_first_paint_ms"] = browser.wait_for(FIRST_PAINT)
        settle(browser)
        figures["html_memory_kb"] = memory_kb(browser)
        browser.open(server.url("page.html"))
        figures["html_warm_first_paint_ms"] = browser.wait_for(FIRST_PAINT)
    return figures


def floor_figures(server):
    with Chromium(*VIEWPORT) as browser:
        browser.open(server.url("floor.html"))
        return {"floor_first_page_ms": browser.wait_for(FIRST_PAGE),
                "floor_canvas": canvas_digest(browser, "page")}


def blank_figures():
    with Chromium(*VIEWPORT) as browser:
        settle(browser)
        return {"blank_memory_kb": memory_kb(browser)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--document", required=True)
    parser.add_argument("--html", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--paints", type=int, default=41)
    parser.add_argument("--html-first", action="store_true")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="yox-web-bench-")
    try:
        site = os.path.join(work, "site")
        os.mkdir(site)
        for entry in os.listdir(options.site):
            os.symlink(os.path.join(os.path.abspath(options.site), entry),
                       os.path.join(site, entry))
        shutil.copy(options.document, os.path.join(site, "bench.yox"))
        shutil.copy(options.html, os.path.join(site, "page.html"))
        shutil.copy(options.floor, os.path.join(site, "floor.html"))
        figures = {}
        with SiteServer(site) as server:
            order = [lambda: viewer_figures(server, options.paints),
                     lambda: floor_figures(server),
                     lambda: html_figures(server)]
            if options.html_first:
                order.reverse()
            for measure in order + [blank_figures]:
                figures.update(measure())
        # A floor that drew another page would time something else.
        viewer, floor = figures.pop("viewer_canvas"), figures.pop("floor_canvas")
        if viewer != floor:
            raise SystemExit("web_figures: the floor's canvas is not the viewer's page "
                             f"(viewer {viewer}, floor {floor})")
        for name, value in figures.items():
            print(name, value)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
