#!/usr/bin/python3
"""Finds the viewer's error box through AT-SPI, checks its text and presses
its default button, as a user of a switch or a screen reader would.

    error_box.py TEXT
"""

import sys

import pyatspi

from atspi_tree import descendants, fail, find_frame, wait_for


def main():
    text = sys.argv[1]
    box = wait_for("the box \"Error\"", lambda: find_frame("Error"))
    labels = [d.name for d in descendants(box) if d.getRole() == pyatspi.ROLE_LABEL]
    if text not in labels:
        fail("the box says %r, not %r" % (labels, text))
    buttons = [d for d in descendants(box) if d.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    if [b.name for b in buttons] != ["OK"]:
        fail("the box's buttons are %r" % [b.name for b in buttons])
    action = buttons[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("OK cannot be pressed: %r" % names)
    action.doAction(names.index("Press"))
    print("box: %s [OK] pressed" % text)


if __name__ == "__main__":
    main()
