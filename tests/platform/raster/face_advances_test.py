#!/usr/bin/python3
"""Holds every byte's advance and every cell height that the raster host
measures (through the font table that the desktop host measures with too)
against an independent reading of the same font files.

The code reads the files through FreeType; this test reads them with
fontTools and applies the rule that the hosts measure by: a positive height
is the cell, and the cell is the em scaled by the OS/2
table's win ascent plus win descent, so the em in whole pixels is
round(height * unitsPerEm / (winAscent + winDescent)); a negative height is
the em itself, and the cell then round(-height * (winAscent + winDescent) /
unitsPerEm); 0 is a cell of 16. A byte is its Windows-1252 character, looked
up in the font's Unicode cmap; controls, DEL and the five unassigned bytes,
and characters the font lacks, are the missing glyph (glyph 0). Its advance
is the hmtx advance scaled to the whole-pixel em and rounded half away from
zero. Nothing else is computed: no kerning, no hinting.

Which file draws which font is the code's own answer (the helper prints it);
this test only reads that file. It fails with every byte that differs.

  face_advances_test.py FACE_TABLE_PROGRAM
"""

import subprocess
import sys
from fractions import Fraction

try:
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("face_advances: fontTools is missing (Debian's python3-fonttools; "
             "scripts/setup.sh installs it)")

# The three faces of the format with the pitch and family that the renderer
# gives each, in every style that has a file of its own.
FACES = [("Arial", 0x22), ("Times New Roman", 0x12), ("Courier New", 0x31)]
STYLES = [(400, 0), (700, 0), (400, 1), (700, 1)]
# The plain text's cell and each heading's (16 + 4 * (7 - level) for H1 to
# H6), then a few more: the default, tiny and large cells, and ems asked for
# directly.
HEIGHTS = [16, 20, 24, 28, 32, 36, 40, 0, 1, 2, 7, 11, 13, 15, 17, 50, 72, 100, 255,
           -1, -11, -14, -16, -33]

DEFAULT_CELL = 16
UNASSIGNED_1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def rounded(value):
    """Half away from zero, as the C library's lround, for the values here,
    which are never negative."""
    return int(value + Fraction(1, 2))


def character(byte):
    if byte < 0x20 or byte == 0x7F or byte in UNASSIGNED_1252:
        return None
    return ord(bytes([byte]).decode("cp1252"))


class FontFile:
    def __init__(self, path, index):
        font = TTFont(path, fontNumber=index, lazy=True)
        self.units = font["head"].unitsPerEm
        os2 = font["OS/2"]
        self.cell_units = os2.usWinAscent + os2.usWinDescent
        assert self.units > 0 and self.cell_units > 0, path
        cmap = font.getBestCmap()
        hmtx = font["hmtx"]
        missing = font.getGlyphOrder()[0]
        self.advances = []
        for byte in range(256):
            ch = character(byte)
            glyph = cmap.get(ch, missing) if ch is not None else missing
            self.advances.append(hmtx[glyph][0])

    def expected(self, height):
        """The em, the cell and the 256 advances for a logical font height."""
        if height < 0:
            em = -height
            cell = rounded(Fraction(em * self.cell_units, self.units))
        else:
            cell = height if height != 0 else DEFAULT_CELL
            em = rounded(Fraction(cell * self.units, self.cell_units))
        advances = [rounded(Fraction(a * em, self.units)) for a in self.advances]
        return em, cell, advances


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    requests = [(face, pitch, weight, italic, height)
                for face, pitch in FACES for weight, italic in STYLES for height in HEIGHTS]
    stdin = "".join("%s\t%d %d %d %d\n" % r for r in requests)
    run = subprocess.run([sys.argv[1]], input=stdin, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("face_advances: %s failed with status %d:\n%s"
                 % (sys.argv[1], run.returncode, run.stderr))
    lines = run.stdout.splitlines()
    if len(lines) != len(requests):
        sys.exit("face_advances: %d requests, %d answers" % (len(requests), len(lines)))

    files = {}
    faults = []
    checked = 0
    for (face, pitch, weight, italic, height), line in zip(requests, lines):
        name = "%s %s%s at height %d" % (face, "bold" if weight > 550 else "regular",
                                          " italic" if italic else "", height)
        path, index, run_width, extents = line.split("\t")
        if not path:
            faults.append("%s: no font file draws it" % name)
            continue
        key = (path, int(index))
        if key not in files:
            files[key] = FontFile(path, int(index))
        em, cell, advances = files[key].expected(height)
        measured = [tuple(int(v) for v in e.split(",")) for e in extents.split(" ")]
        if len(measured) != 256:
            faults.append("%s: %d extents, not 256" % (name, len(measured)))
            continue
        for byte, ((width, high), advance) in enumerate(zip(measured, advances)):
            if width != advance:
                faults.append("%s (%s, em %d): byte 0x%02X is %d wide, the file says %d"
                              % (name, path, em, byte, width, advance))
            if high != cell:
                faults.append("%s (%s): byte 0x%02X is %d high, the file's cell is %d"
                              % (name, path, byte, high, cell))
        if int(run_width) != sum(advances):
            faults.append("%s: the 256 bytes measure %s as one run, the file's advances "
                          "add up to %d" % (name, run_width, sum(advances)))
        checked += 1

    shown = faults[:200]
    for fault in shown:
        print(fault)
    if faults:
        print("face_advances: %d differences (%d shown)" % (len(faults), len(shown)))
        return 1
    print("face_advances: %d fonts from %d files, 256 bytes each, as the files say"
          % (checked, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
