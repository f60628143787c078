"""Walking the AT-SPI tree of the running viewer, as a screen reader does."""

import sys
import time

import pyatspi

TITLE = "The YOX-Viewer"
TIMEOUT_S = 15


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe):
    deadline = time.monotonic() + TIMEOUT_S
    while True:
        try:
            found = probe()
        except Exception:  # the tree may be half built while the viewer starts
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_frame(title=TITLE):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is None:
            continue
        for frame in children(app):
            if frame is not None and frame.name == title:
                return frame
    return None
