#!/usr/bin/python3
"""Presses the design's keys on the running viewer while Orca listens, and
checks what Orca says (the "SPEECH OUTPUT" lines of its debug log) against
the pages that yoxrender traces of the same document at the same size.

    orca_listener.py YOXRENDER DOCUMENT ORCA_LOG TRANSCRIPT

Run with Debian's python3 (python3-pyatspi), with Orca and the viewer
showing DOCUMENT on the same accessibility bus.  TRANSCRIPT is written with
every key pressed and what Orca said after it.
"""

import re
import subprocess
import sys
import time

import pyatspi

from atspi_tree import TIMEOUT_S, TITLE, descendants, fail, find_frame, wait_for
from page_reader import traced_page

# One utterance: the text between the quotes, then the voice Orca used, or
# the line's end (Say All's lines are logged without a voice).
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{|\n)", re.S)


def plain(text):
    """Text as compared: runs of white space are one blank."""
    return " ".join(text.split())


class Orca:
    def __init__(self, log_path):
        self.log_path = log_path
        self.heard = 0

    def utterances(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return UTTERANCE.findall(f.read())

    def listen(self, what, wanted, seconds=TIMEOUT_S):
        """What Orca said since the last listen, once `wanted` holds for it
        (or after `seconds`, when `wanted` is None)."""
        deadline = time.monotonic() + seconds
        while True:
            said = self.utterances()[self.heard:]
            if wanted is not None and wanted(said):
                break
            if time.monotonic() > deadline:
                if wanted is None:
                    break
                fail("%s: Orca said %r" % (what, said))
            time.sleep(0.1)
        self.heard += len(said)
        return said


def press(key):
    subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE, "windowfocus", "--sync",
                    "key", key], check=True)


def main():
    yoxrender, document, log_path, transcript_path = sys.argv[1:5]
    orca = Orca(log_path)
    transcript = []

    frame = wait_for("the window \"%s\"" % TITLE, find_frame)
    page = wait_for("the page", lambda: next(
        (d for d in descendants(frame) if d.getRole() == pyatspi.ROLE_DOCUMENT_FRAME), None))
    _, _, width, height = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    with open(document, "rb") as f:
        end = min(f.read().count(b"\r"), 32767)

    def lines_at(scroll):
        text, _ = traced_page(yoxrender, document, width, height, scroll)
        return [line for line in text.split("\n") if line]

    def first_line(scroll):
        return plain(lines_at(scroll)[0])

    def saying(line):
        return lambda said: any(plain(s) == line for s in said)

    def step(key, what, wanted, seconds=TIMEOUT_S):
        if key:
            press(key)
        said = orca.listen(what, wanted, seconds)
        told = [repr(plain(s)) for s in said]
        if len(told) > 6:
            told = told[:6] + ["... (%d more)" % (len(told) - 6)]
        transcript.append("%-9s %s" % (key or "(start)", " | ".join(told)))
        return said

    name = document.rsplit("/", 1)[-1]
    step(None, "the window's focus", lambda said: any(
        name in s and "document frame" in s for s in said))

    # Down: the line that came into view at the bottom.
    top = lines_at(0)
    came = next(plain(l) for l in lines_at(1) if l not in top)
    step("Down", "Down", saying(came))
    step("Next", "Page Down", saying(first_line(11)))
    step("Prior", "Page Up", saying(first_line(1)))
    # Orca reads the character at the caret after Home and End, as it does
    # in any text; the caret is at the start of the new top line.
    step("Home", "Home", lambda said: plain(lines_at(0)[0])[0] in said)

    # The top line is the heading of level 1, drawn bold.
    said = step("Insert+f", "Orca+F on the heading", lambda said: "bold" in said)
    for attribute in ("size: ", "family name: "):
        if not any(s.startswith(attribute) for s in said):
            fail("Orca+F: no %r in %r" % (attribute, said))

    # Say All reads the page on from the caret to its last line, in pieces
    # of Orca's own (lines, cut again at sentence ends).
    wanted = plain(" ".join(top))
    step("KP_Add", "Say All", lambda said: wanted in plain(" ".join(said)))

    # End shows the empty line after the last line end: nothing to read.
    said = step("End", "End", None, seconds=2)
    if any(plain(s) and plain(s) not in ("end",) for s in said):
        fail("End: Orca read %r from a blank page" % said)
    step("Up", "Up after End", saying(first_line(end - 1)))

    with open(transcript_path, "w", encoding="utf-8") as f:
        f.write("\n".join(transcript) + "\n")


if __name__ == "__main__":
    main()
