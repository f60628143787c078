#!/usr/bin/python3
"""Reads the running viewer through AT-SPI, as a screen reader does, and
checks what it is told against the paint that yoxrender traces of the same
document at the same size.

    page_reader.py YOXRENDER DOCUMENT TRANSCRIPT

Run with Debian's python3 (python3-pyatspi), on a session bus whose
accessibility bus is up, with the viewer showing DOCUMENT.  TRANSCRIPT is
written with what the reader heard.
"""

import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

from atspi_tree import TIMEOUT_S, TITLE, children, descendants, fail, find_frame, wait_for

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))
import drawing_trace  # noqa: E402


def character(byte):
    """The character a reader gets for a drawn byte."""
    if byte < 0x20 or byte == 0x7F:
        return "\ufffd"
    try:
        return bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        return "\ufffd"


def traced_page(yoxrender, document, width, height, scroll):
    """The visible runs of yoxrender's paint and the text a reader should
    get for them: lines at each new top edge, a tab for room between runs."""
    out = subprocess.run(
        [yoxrender, "--size", "%dx%d" % (width, height), "--scroll", str(scroll),
         "--trace", "-", document],
        check=True, capture_output=True, text=True, encoding="utf-8").stdout
    runs = []
    for record in drawing_trace.read_trace(out):
        if record["op"] != "text" or not record["text"]:
            continue
        x, y, w, h = record["x"], record["y"], record["w"], record["h"]
        if x >= width or y >= height or x + w <= 0 or y + h <= 0:
            continue
        runs.append(dict(x=x, y=y, w=w, h=h, record=record,
                         text="".join(character(ord(c)) for c in record["text"])))
    text = ""
    lines = []  # (start offset, end offset, runs of the line)
    previous = None
    for run in runs:
        if previous is not None and run["y"] != previous["y"]:
            lines[-1][1] = len(text)
            text += "\n"
        if previous is None or run["y"] != previous["y"]:
            lines.append([len(text), None, []])
        elif run["x"] > previous["x"] + previous["w"]:
            text += "\t"
        run["offset"] = len(text)
        lines[-1][2].append(run)
        text += run["text"]
        previous = run
    if lines:
        lines[-1][1] = len(text)
        text += "\n"
    return text, lines


def check_page(page, origin, expected, lines, label):
    text = page.queryText()
    if text.characterCount != len(expected):
        fail("%s: %d characters, expected %d" % (label, text.characterCount, len(expected)))
    got = text.getText(0, -1)
    if got != expected:
        fail("%s: the text differs\n--- told:\n%s\n--- drawn:\n%s" % (label, got, expected))
    ox, oy = origin
    screen = pyatspi.DESKTOP_COORDS
    for start, end, runs in lines:
        left = min(r["x"] for r in runs)
        right = max(r["x"] + r["w"] for r in runs)
        top = min(r["y"] for r in runs)
        bottom = max(r["y"] + r["h"] for r in runs)
        box = tuple(text.getRangeExtents(start, end, screen))
        want = (ox + left, oy + top, right - left, bottom - top)
        if box != want:
            fail("%s: line %r at %s, drawn at %s" % (label, expected[start:end], box, want))
        # The characters of each run tile the run's cell exactly.
        for run in runs:
            x = ox + run["x"]
            for i in range(len(run["text"])):
                cx, cy, cw, ch = text.getCharacterExtents(run["offset"] + i, screen)
                if (cx, cy, ch) != (x, oy + run["y"], run["h"]) or cw < 0:
                    fail("%s: character %d of %r at %s" % (
                        label, i, run["text"], (cx, cy, cw, ch)))
                x += cw
            if x != ox + run["x"] + run["w"]:
                fail("%s: the characters of %r end at %d, the run at %d" % (
                    label, run["text"], x - ox, run["x"] + run["w"]))


def rgb(colorref):
    """AT-SPI's "r,g,b" of a COLORREF (0x00bbggrr)."""
    return "%d,%d,%d" % (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF)


def check_attributes(page, lines, label):
    """Every run's text attributes are those its paint was drawn with."""
    text = page.queryText()
    for _, _, runs in lines:
        for run in runs:
            record = run["record"]
            attributes, start, end = text.getAttributeRun(run["offset"], False)
            told = dict(a.split(":", 1) for a in attributes)
            want = {"weight": str(record["weight"] or 400),
                    "style": "italic" if record["italic"] else "normal",
                    "underline": "single" if record["underline"] else "none",
                    "fg-color": rgb(record["fg"]), "bg-color": rgb(record["bg"])}
            got = {k: told.get(k) for k in want}
            if got != want or not told.get("family-name") or not told.get("size"):
                fail("%s: %r is told %r, drawn %r" % (label, run["text"], told, want))
            if not start <= run["offset"] < run["offset"] + len(run["text"]) <= end:
                fail("%s: the attributes of %r reach %d..%d" % (label, run["text"], start,
                                                               end))


def check_caret_and_selection(page, expected, label):
    """A reader's caret and selection: placed, read back, and read by line,
    word and character around them."""
    text = page.queryText()
    lines = expected.split("\n")
    second = len(lines[0]) + 1
    word = lines[1].split()[0]
    if not text.setCaretOffset(second) or text.caretOffset != second:
        fail("%s: the caret is at %d, not %d" % (label, text.caretOffset, second))
    told = text.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_LINE_START)
    if (told[0], told[1]) != (lines[1] + "\n", second):
        fail("%s: the line at the caret is %r" % (label, told))
    told = text.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_WORD_START)
    if told[0].strip() != word:
        fail("%s: the word at the caret is %r, not %r" % (label, told, word))
    told = text.getTextAtOffset(second + 1, pyatspi.TEXT_BOUNDARY_CHAR)
    if told[0] != lines[1][1]:
        fail("%s: the character after the caret is %r" % (label, told))
    if not text.addSelection(second, second + len(word)) or text.getNSelections() != 1:
        fail("%s: the selection was not taken" % label)
    if tuple(text.getSelection(0)) != (second, second + len(word)):
        fail("%s: the selection is %r" % (label, text.getSelection(0)))
    text.setSelection(0, 0, 3)
    if tuple(text.getSelection(0)) != (0, 3):
        fail("%s: the selection was not moved: %r" % (label, text.getSelection(0)))
    if not text.removeSelection(0) or text.getNSelections() != 0:
        fail("%s: the selection was not removed" % label)
    if text.setCaretOffset(len(expected) + 1) and text.caretOffset == len(expected) + 1:
        fail("%s: the caret went past the page" % label)
    return "caret at %d on %r; word %r; selection placed, moved and removed" % (
        second, lines[1][:30], word)


def main():
    yoxrender, document, transcript_path = sys.argv[1:4]
    transcript = []

    frame = wait_for("the window \"%s\"" % TITLE, find_frame)
    if frame.getRole() != pyatspi.ROLE_FRAME:
        fail("the window is a %s, not a frame" % frame.getRoleName())
    transcript.append("window: %s (%s)" % (frame.name, frame.getRoleName()))

    def menu_items():
        bar = next((d for d in descendants(frame) if d.getRole() == pyatspi.ROLE_MENU_BAR),
                   None)
        if bar is None:
            return None
        menus = [c for c in children(bar) if c is not None]
        if [m.name for m in menus] != ["File"]:
            return None
        items = [d for d in descendants(menus[0]) if d.getRole() == pyatspi.ROLE_MENU_ITEM]
        return items or None

    items = wait_for("the File menu", menu_items)
    if [i.name for i in items] != ["Open", "Exit"]:
        fail("File menu items %r" % [i.name for i in items])
    exit_keys = items[1].queryAction().getKeyBinding(0)
    if exit_keys != "Alt+F4":
        fail("Exit's key binding %r" % exit_keys)
    transcript.append("menu: File > Open, Exit (%s)" % exit_keys)

    def scroll_bar():
        return next((d for d in descendants(frame) if d.getRole() == pyatspi.ROLE_SCROLL_BAR),
                    None)

    def page_object():
        return next((d for d in descendants(frame)
                     if d.getRole() == pyatspi.ROLE_DOCUMENT_FRAME), None)

    bar = wait_for("the scroll bar", scroll_bar)
    page = wait_for("the page", page_object)
    name = document.rsplit("/", 1)[-1]
    wait_for("the page named %r" % name, lambda: page.name == name)
    if bar.name != "Document position":
        fail("the scroll bar is named %r" % bar.name)
    transcript.append("names: page %r, scroll bar %r" % (page.name, bar.name))
    with open(document, "rb") as f:
        line_ends = min(f.read().count(b"\r"), 32767)

    def bar_reads(value):
        v = bar.queryValue()
        return (v.minimumValue, v.maximumValue, v.currentValue) == (0, line_ends, value)

    wait_for("the scroll bar's range 0..%d" % line_ends, lambda: bar_reads(0))
    transcript.append("scroll bar: %g of %g..%g" % (
        bar.queryValue().currentValue, bar.queryValue().minimumValue,
        bar.queryValue().maximumValue))

    x, y, width, height = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    origin = (x, y)
    transcript.append("page: %s, %dx%d at %d,%d" % (page.getRoleName(), width, height, x, y))
    states = page.getState()
    if not states.contains(pyatspi.STATE_READ_ONLY):
        fail("the page is not read-only")

    first, first_lines = traced_page(yoxrender, document, width, height, 0)
    wait_for("the first page's text", lambda: page.queryText().getText(0, -1) == first)
    check_page(page, origin, first, first_lines, "first page")
    check_attributes(page, first_lines, "first page")
    transcript.append("text (%d characters, %d lines, attributes as drawn):" % (
        len(first), len(first_lines)))
    transcript.extend("  | " + l for l in first.split("\n")[:6])
    transcript.append("  | ...")

    def told_after(what, command):
        """Runs the xdotool command on the window and waits until the page
        says that its text changed; the events heard."""
        events = []

        def heard(event):
            if event.source == page:
                events.append(event.type)

        def act():
            subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE] + command,
                           check=True)
            return False

        def settled():
            if "object:text-caret-moved" in events:
                pyatspi.Registry.stop()
                return False
            return True

        kinds = ("object:text-changed", "object:visible-data-changed",
                 "object:text-caret-moved")
        pyatspi.Registry.registerEventListener(heard, *kinds)
        # The viewer learns of the listener through the registry; give that
        # a moment before acting.
        GLib.timeout_add(700, act)
        GLib.timeout_add(100, settled)
        GLib.timeout_add(TIMEOUT_S * 1000, lambda: pyatspi.Registry.stop() or False)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(heard, *kinds)
        for wanted in ("object:text-changed:delete", "object:text-changed:insert",
                       "object:text-caret-moved"):
            if wanted not in events:
                fail("%s: no %s event (heard %r)" % (what, wanted, events))
        transcript.append("%s: heard %s" % (what, ", ".join(sorted(set(events)))))

    told_after("Page Down", ["windowfocus", "--sync", "key", "Next"])
    wait_for("the scroll bar at 10", lambda: bar_reads(10))
    second, second_lines = traced_page(yoxrender, document, width, height, 10)
    if second == first:
        fail("Page Down: yoxrender draws the same page")
    wait_for("the text after Page Down", lambda: page.queryText().getText(0, -1) == second)
    check_page(page, origin, second, second_lines, "after Page Down")
    if page.queryText().caretOffset != 0:
        fail("after Page Down: the caret is at %d" % page.queryText().caretOffset)
    transcript.append(check_caret_and_selection(page, second, "after Page Down"))
    transcript.append("scroll bar: %g" % bar.queryValue().currentValue)
    transcript.extend("  | " + l for l in second.split("\n")[:3])
    transcript.append("  | ...")

    # A narrower window wraps the same lines anew.
    told_after("narrower window", ["windowsize", "--sync", "300", "600"])
    x, y, width, height = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    scroll = int(bar.queryValue().currentValue)
    third, third_lines = traced_page(yoxrender, document, width, height, scroll)
    wait_for("the text of the narrower window",
             lambda: page.queryText().getText(0, -1) == third)
    check_page(page, (x, y), third, third_lines, "narrower window")
    transcript.append("page: %dx%d, scroll bar %d" % (width, height, scroll))
    transcript.extend("  | " + l for l in third.split("\n")[:3])
    transcript.append("  | ...")

    with open(transcript_path, "w", encoding="utf-8") as f:
        f.write("\n".join(transcript) + "\n")


if __name__ == "__main__":
    main()
