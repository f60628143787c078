#!/usr/bin/python3
"""Finds the viewer's client area in a screenshot and compares it with the
page that yoxrender draws at that size, by ink: every pixel darker than
half brightness is ink, and the two pictures may differ in at most a few
ink pixels (the compositor's copy and antialiasing).

    page_on_screen.py SCREENSHOT LEFT TOP RIGHT BOTTOM YOXRENDER DOCUMENT OUT_DIR

LEFT..RIGHT, TOP..BOTTOM (exclusive) is the window's content as the
compositor reports its opaque region: the menu bar at the top, the scroll
bar at the right and the client area in between. Prints the client size and
the number of ink pixels that differ.
"""

import subprocess
import sys

# Pixels whose ink differs, as a share of the client area, above which the
# pictures are not the same page. Measured: 0 under weston's pixman
# renderer; a glyph moved by one pixel already costs about 0.2 %.
TOLERANCE = 0.0005
WHITE = (255, 255, 255)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Picture:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
        # P6 <width> <height> <max>\n<bytes>
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("%s: not an 8-bit picture" % path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]
        if len(self.pixels) != self.width * self.height * 3:
            fail("%s: truncated picture" % path)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def ink(self, x, y):
        r, g, b = self.at(x, y)
        return 299 * r + 587 * g + 114 * b < 128 * 1000


def main():
    shot_path = sys.argv[1]
    left, top, right, bottom = (int(v) for v in sys.argv[2:6])
    yoxrender, document, out_dir = sys.argv[6:9]
    shot = Picture(shot_path)

    # The page's left margin is blank window colour all the way down; the
    # menu bar above it is not.
    y = top
    while y < bottom and shot.at(left + 1, y) != WHITE:
        y += 1
    client_top = y
    # The page's right margin is blank as well; the scroll bar is not.
    middle = (client_top + bottom) // 2
    x = right - 1
    while x > left and shot.at(x, middle) != WHITE:
        x -= 1
    client_right = x + 1
    width, height = client_right - left, bottom - client_top
    if width < 100 or height < 100:
        fail("no client area found (%dx%d)" % (width, height))

    page_path = out_dir + "/page.png"
    subprocess.run([yoxrender, "--size", "%dx%d" % (width, height), "-o", page_path,
                    document], check=True)
    page = Picture(page_path)
    if (page.width, page.height) != (width, height):
        fail("yoxrender drew %dx%d" % (page.width, page.height))

    differing = 0
    inked = 0
    for py in range(height):
        for px in range(width):
            drawn = page.ink(px, py)
            inked += drawn
            if drawn != shot.ink(left + px, client_top + py):
                differing += 1
    share = differing / (width * height)
    print("client %dx%d at %d,%d: %d ink pixels, %d differ (%.4f %%)" % (
        width, height, left, client_top, inked, differing, 100 * share))
    if inked == 0:
        fail("yoxrender's page has no ink")
    if share > TOLERANCE:
        fail("the screen's page is not yoxrender's: %d of %d pixels differ in ink" % (
            differing, width * height))


if __name__ == "__main__":
    main()
