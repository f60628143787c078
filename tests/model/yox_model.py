#!/usr/bin/env python3
"""An independent model of how the viewer lays out one page of a YOX document.

Given the document bytes, a client size and a requested scroll position, the
model yields the drawing trace that yoxrender prints with fixed metrics (a font
of cell height h measures n bytes as n * (h // 2) wide and h high): one paint
record, then one record per text output and per line, in drawing order.

It is written from the rules of the format and the layout alone, so that the
differential test can hold it against the real renderer. Run it directly to
print a trace:  yox_model.py [--size WxH] [--scroll N] DOCUMENT
"""

import argparse
import os
import sys

# The trace's form is the testing room's; the source tree is left untouched.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))
import drawing_trace  # noqa: E402

LEFT_MARGIN = 5
TAB_SPACING = 80
MAX_LINE_ENDS = 32767

CR, LF, TAB, SPACE, LT, GT, NUL = 13, 10, 9, 32, 60, 62, 0

BASE_TEXT_COLOR = 0x000000
BASE_BACK_COLOR = 0xFFFFFF
RULE_COLOR = 0x000000
RULE_WIDTH = 2

ARIAL = ("Arial", 34)
TIMES = ("Times New Roman", 18)
COURIER = ("Courier New", 49)

BASE_STYLE = {
    "face": ARIAL[0],
    "pitch": ARIAL[1],
    "height": 16,
    "weight": 400,
    "italic": 0,
    "underline": 0,
    "strike": 0,
}


def saturate16(value):
    """The current position keeps to signed 16 bits by saturating, not wrapping."""
    return max(-32768, min(32767, value))


def as_int16(value):
    value &= 0xFFFF
    return value - 0x10000 if value >= 0x8000 else value


def as_int32(value):
    value &= 0xFFFFFFFF
    return value - 0x100000000 if value >= 0x80000000 else value


def line_end_count(doc):
    """Carriage returns in front of the first NUL, or in the whole document."""
    nul = doc.find(b"\0")
    return doc.count(b"\r", 0, nul if nul >= 0 else len(doc))


def scroll_position(doc, requested):
    """Position after the load (0 within 0..L) and one thumb-position request."""
    maximum = min(line_end_count(doc), MAX_LINE_ENDS)
    if requested is None:
        return 0
    return max(0, min(maximum, as_int16(requested)))


def tag_code(text):
    return int.from_bytes(text[:4].ljust(4, b"\0"), "little")


def _code(form):
    return tag_code(form.encode("latin-1"))


WHOLE_FORMS = {_code(f): f for f in ("<", "/H", "B", "/B", "I", "/I", "UL", "/UL")}
HEADING_CODES = {_code("H%d" % n): n for n in range(1, 7)}
PREFIX_FORMS = ("COLO", "/COL", "FONT", "/FON", "STRI", "/STR", "LINE")


class OutOfRange(Exception):
    """A real number that no signed 32-bit integer can hold."""


def _read_digits(data, i, base):
    value = 0
    digits = "0123456789ABCDEF"[:base]
    while i < len(data):
        ch = chr(data[i]).upper()
        if ch not in digits:
            break
        value = value * base + digits.index(ch)
        i += 1
    return value


def _read_decimal(data):
    i = 0
    negative = False
    if i < len(data) and data[i] in b"+-":
        negative = data[i] == ord("-")
        i += 1
    mantissa = 0
    places = 0
    while i < len(data) and 48 <= data[i] <= 57:
        mantissa = mantissa * 10 + data[i] - 48
        i += 1
    if i < len(data) and data[i] == ord("."):
        i += 1
        while i < len(data) and 48 <= data[i] <= 57:
            mantissa = mantissa * 10 + data[i] - 48
            places += 1
            i += 1
    exponent = 0
    if i < len(data) and data[i] in b"EeDd":
        i += 1
        exp_negative = False
        if i < len(data) and data[i] in b"+-":
            exp_negative = data[i] == ord("-")
            i += 1
        while i < len(data) and 48 <= data[i] <= 57:
            exponent = exponent * 10 + data[i] - 48
            i += 1
        if exp_negative:
            exponent = -exponent
    if mantissa == 0:
        return 0
    shift = exponent - places
    # Seven bytes hold at most seven digits, so beyond these shifts the value
    # is certainly out of range or certainly below one.
    if shift > 12:
        raise OutOfRange()
    if shift < -12:
        return 0
    if shift >= 0:
        value = mantissa * 10**shift
    else:
        value = mantissa // 10**-shift  # truncation toward zero of a positive value
    if negative:
        value = -value
    if not -(2**31) <= value <= 2**31 - 1:
        raise OutOfRange()
    return value


def read_number(data):
    """A signed 32-bit number from at most seven bytes (colour values)."""
    i = 0
    while i < len(data) and data[i] == SPACE:
        i += 1
    data = data[i:]
    if not data:
        return 0
    first = data[0]
    if first == ord("$"):
        return as_int32(_read_digits(data, 1, 16))
    if first == ord("%"):
        return as_int32(_read_digits(data, 1, 2))
    if first == ord("&"):
        kind = chr(data[1]).upper() if len(data) > 1 else ""
        if kind == "H":
            return as_int32(_read_digits(data, 2, 16))
        if kind == "X":
            return as_int32(_read_digits(data, 2, 2))
        if kind in ("O", "Q"):
            return as_int32(_read_digits(data, 2, 8))
        return as_int32(_read_digits(data, 1, 16))
    return _read_decimal(data)


def upper(text):
    return bytes(b - 0x20 if (0x61 <= b <= 0x7A or 0xE0 <= b <= 0xFE) else b for b in text)


def read_tag(doc, start, last):
    """Upper-cased tag text and the index of the byte that ends the tag."""
    limit = min(start + 32, last)
    end = start
    while end <= limit and doc[end] != GT:
        end += 1
    return upper(doc[start:end]), end


class Page:
    """The device context as the layout sees it, and the trace it leaves."""

    def __init__(self, doc, width, height, scroll):
        self.doc = doc
        self.right = as_int16(width - 2 * LEFT_MARGIN)
        self.bottom = height
        self.x = LEFT_MARGIN
        self.y = 0
        self.style = dict(BASE_STYLE)
        self.font = dict(self.style)
        self.fg = BASE_TEXT_COLOR
        self.bg = BASE_BACK_COLOR
        self.records = [{"op": "paint", "width": width, "height": height, "scroll": scroll}]

    # Drawing surface.
    def move_to(self, x, y):
        self.x = saturate16(x)
        self.y = saturate16(y)

    def extent(self, count):
        h = self.font["height"]
        return count * (h // 2), h

    def text_out(self, data):
        if not data:
            return
        w, h = self.extent(len(data))
        f = self.font
        self.records.append({
            "op": "text", "x": self.x, "y": self.y, "w": w, "h": h,
            "text": data.decode("latin-1"), "face": f["face"], "height": f["height"],
            "weight": f["weight"], "italic": f["italic"], "underline": f["underline"],
            "strike": f["strike"], "fg": self.fg & 0xFFFFFFFF, "bg": self.bg & 0xFFFFFFFF,
        })
        self.x = saturate16(self.x + w)

    def line_to(self, x, y):
        x, y = saturate16(x), saturate16(y)
        self.records.append({"op": "line", "x1": self.x, "y1": self.y, "x2": x, "y2": y,
                             "width": RULE_WIDTH, "color": RULE_COLOR})
        self.x, self.y = x, y

    def line_advance(self):
        return self.extent(1)[1]

    # Styles.
    def select_font(self):
        self.font = dict(self.style)

    def reset_style(self):
        self.style = dict(BASE_STYLE)
        self.select_font()
        self.fg, self.bg = BASE_TEXT_COLOR, BASE_BACK_COLOR

    # Layout.
    def draw_run(self, run_start, run_end):
        n = run_end - run_start
        if n <= 0:
            return run_start
        w, h = self.extent(n)
        if self.x + w > self.right:
            self.move_to(LEFT_MARGIN, self.y + h)
            if self.doc[run_start] == SPACE:
                run_start += 1
                n -= 1
        self.text_out(self.doc[run_start:run_start + n])
        return run_start + n

    def apply_tag(self, last, text, end):
        code = tag_code(text)
        style = self.style
        form = WHOLE_FORMS.get(code)
        if form == "<":
            self.text_out(b"<")
        elif code in HEADING_CODES:
            style["height"] = BASE_STYLE["height"] + 4 * (7 - HEADING_CODES[code])
            style["weight"] = 700
            self.select_font()
        elif form == "/H":
            doc = self.doc
            while end <= last and doc[end] != CR:
                end += 1
            if end < last and doc[end + 1] == LF:
                end += 1
            self.move_to(LEFT_MARGIN, self.y + self.line_advance())
            style["height"] = BASE_STYLE["height"]
            style["weight"] = 400
            self.select_font()
        elif form is not None:
            field, value = {
                "B": ("weight", 700), "/B": ("weight", 400),
                "I": ("italic", 1), "/I": ("italic", 0),
                "UL": ("underline", 1), "/UL": ("underline", 0),
            }[form]
            style[field] = value
            self.select_font()
        else:
            prefix = text[:4].decode("latin-1")
            if prefix not in PREFIX_FORMS:
                return end
            if prefix == "COLO":
                kind = text[6:7]
                if kind == b"$":
                    self.fg = read_number(text[6:13])
                elif kind == b"K":
                    try:
                        self.bg = read_number(text[8:15])
                    except OutOfRange:
                        pass  # such a background leaves the colours as they are
                elif kind == b"I":
                    self.fg, self.bg = BASE_BACK_COLOR, BASE_TEXT_COLOR
            elif prefix == "/COL":
                self.fg, self.bg = BASE_TEXT_COLOR, BASE_BACK_COLOR
            elif prefix == "FONT":
                face = {b"R": TIMES, b"S": ARIAL, b"T": COURIER}.get(text[5:6])
                if face is not None:
                    style["face"], style["pitch"] = face
                    self.select_font()
            elif prefix == "/FON":
                style["face"], style["pitch"] = BASE_STYLE["face"], BASE_STYLE["pitch"]
                self.select_font()
            elif prefix == "STRI":
                style["strike"] = 1
                self.select_font()
            elif prefix == "/STR":
                style["strike"] = 0
                self.select_font()
            elif prefix == "LINE":
                y = self.y + self.line_advance()
                self.move_to(LEFT_MARGIN, y)
                self.line_to(self.right, y)
        return end

    def page_start(self, scroll):
        if scroll <= 0:
            return 0
        seen = 0
        for i, b in enumerate(self.doc):
            if b == CR:
                seen += 1
                if seen == scroll:
                    start = i + 1
                    if start < len(self.doc) and self.doc[start] == LF:
                        start += 1
                    return start
        return len(self.doc)

    def lay_out(self, scroll):
        doc = self.doc
        last = len(doc) - 1
        p = run_start = self.page_start(scroll)
        while p <= last:
            b = doc[p]
            if b == TAB:
                run_start = self.draw_run(run_start, p) + 1
                stops = max(1, (self.x - LEFT_MARGIN) // TAB_SPACING + 1)
                self.move_to(LEFT_MARGIN + stops * TAB_SPACING, self.y)
            elif b == CR:
                run_start = self.draw_run(run_start, p) + 1
                if p < last and doc[p + 1] == LF:
                    p += 1
                    run_start += 1
                self.move_to(LEFT_MARGIN, self.y + self.line_advance())
                self.reset_style()
            elif b == SPACE:
                run_start = self.draw_run(run_start, p)
            elif b == LT:
                run_start = self.draw_run(run_start, p)
                text, end = read_tag(doc, p + 1, last)
                end = self.apply_tag(last, text, end)
                p = end
                run_start = end + 1
            if self.y > self.bottom:
                break
            p += 1
        self.draw_run(run_start, p)


def lay_out_page(doc, width, height, scroll=None):
    """The page after loading doc and scrolling, with its trace in .records."""
    position = scroll_position(doc, scroll)
    page = Page(bytes(doc), width, height, position)
    page.lay_out(position)
    return page


def render(doc, width, height, scroll=None):
    """The trace records of the one paint after loading doc and scrolling."""
    return lay_out_page(doc, width, height, scroll).records


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", default="640x480")
    parser.add_argument("--scroll", type=int)
    parser.add_argument("document")
    args = parser.parse_args(argv)
    width, height = (int(v) for v in args.size.split("x"))
    with open(args.document, "rb") as f:
        doc = f.read()
    for record in render(doc, width, height, args.scroll):
        print(drawing_trace.record_line(record))
    return 0


if __name__ == "__main__":
    sys.exit(main())
