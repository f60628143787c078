#!/usr/bin/env python3
"""Holds yoxrender against the independent layout model on random documents.

Each case is a document, a client size and a scroll request, drawn from a
seeded generator that favours the bytes and tags the layout treats specially.
yoxrender runs with fixed metrics and prints its drawing trace; the model
computes the trace it expects; the parsed records must be equal. A mismatch is
shrunk to a small reproducer, printed with the records that differ, and the
test fails.
"""

import argparse
import concurrent.futures
import itertools
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

# The model and the trace reader are imported from the source tree, which the
# test leaves untouched.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))
import drawing_trace  # noqa: E402
import yox_model  # noqa: E402


# --- The generator -------------------------------------------------------

LETTERS = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?'-()"
HIGH = bytes(range(128, 256))
NUMBER_BYTES = b"0123456789+-.EeDd$%&HhXxOoQqAaFf "


def mixed_case(rng, text):
    return bytes(b ^ 0x20 if chr(b).isascii() and chr(b).isalpha() and rng.random() < 0.3
                 else b for b in text)


def random_number(rng):
    """A colour value in one of the syntaxes numbers are read in."""
    hexd = "0123456789ABCDEFabcdef"
    pick = rng.randrange(14)
    if pick == 0:
        return "$" + "".join(rng.choice(hexd) for _ in range(rng.randrange(8)))
    if pick == 1:
        return "%" + "".join(rng.choice("01") for _ in range(rng.randrange(8)))
    if pick == 2:
        return "&" + rng.choice("HhXxOoQqZ") + "".join(
            rng.choice(hexd) for _ in range(rng.randrange(7)))
    if pick == 3:
        return "&" + "".join(rng.choice(hexd) for _ in range(rng.randrange(7)))
    if pick == 4:
        return str(rng.choice([0, 1, 255, 65280, 16711680, 16777215, 9999999, -1, -255]))
    if pick == 5:
        return rng.choice("+-") + str(rng.randrange(100000))
    if pick == 6:
        return "%d.%d" % (rng.randrange(1000), rng.randrange(1000))
    if pick == 7:
        return rng.choice(["", "-", "+"]) + str(rng.randrange(1, 10)) + rng.choice("EeDd") + \
            rng.choice(["", "+", "-"]) + str(rng.randrange(12))
    if pick == 8:
        return rng.choice(["1E10", "-1E10", "2E9", "-2E9", "3E9", "-3E9", "2.1E9", "2.2E9",
                           "-2.2E9", "1E99999", "1E-9999", "9.9E8", "21.4E8", "21.5E8",
                           "-21.5E8", ".5", "-.5", "-0.9", "1.", "+.", ".", "E5", "-E5",
                           "1E", "1E+", "0E99999"])
    if pick == 9:
        return " " * rng.randrange(1, 4) + random_number(rng)
    if pick == 10:
        return "".join(chr(rng.choice(NUMBER_BYTES)) for _ in range(rng.randrange(9)))
    if pick == 11:
        return "$%06X" % rng.randrange(1 << 24)
    if pick == 12:
        return str(rng.randrange(1 << 24))
    return ""


def random_tag_text(rng):
    pick = rng.randrange(22)
    if pick < 4:
        text = rng.choice(["<", "H1", "H2", "H3", "H4", "H5", "H6", "/H", "B", "/B", "I",
                           "/I", "UL", "/UL"]).encode()
    elif pick == 4:
        text = rng.choice(["H0", "H7", "H10", "/H1", "A2", "HX", " B", "B ", "S", "U",
                           "BB", "ULX", "/U", "H", "/", ""]).encode()
    elif pick < 8:
        sep = rng.choice([" ", " ", "=", "", "  "])
        kind = rng.choice(["$", "$", "K", "K", "K", "I", "X", ""])
        body = random_number(rng)
        if kind == "K":
            text = "COLOR%s%s%s%s" % (sep, kind, rng.choice([" ", "", "=", "  "]), body)
        elif kind == "$":
            digits = "".join(rng.choice("0123456789ABCDEFabcdef")
                             for _ in range(rng.randrange(9)))
            text = "COLOR%s$%s" % (sep, digits if rng.random() < 0.8 else body)
        else:
            text = "COLOR%s%s" % (sep, kind)
        if rng.random() < 0.3:
            text = rng.choice(["colo", "Colo", "cOLo"]) + text[4:]
        text = text.encode()
    elif pick == 8:
        text = rng.choice(["COLOR", "COLOR $", "COLOR K", "COLOR I", "COLOUR $0000FF",
                           "/COLOR", "/COL", "/COLOUR", "/CO"]).encode()
    elif pick < 11:
        text = ("FONT" + rng.choice([" ", "=", "", "  "]) + rng.choice("RSTXrst")).encode()
        if rng.random() < 0.2:
            text = rng.choice([b"FONT", b"FON", b"FONTR", b"FONT ", b"FONTS"])
    elif pick == 11:
        text = rng.choice([b"/FONT", b"/FON", b"/FO", b"/FONTX"])
    elif pick == 12:
        text = rng.choice([b"STRIKE", b"STRI", b"STR", b"/STRIKE", b"/STR", b"/ST",
                           b"STRIKEOUT"])
    elif pick < 15:
        text = rng.choice([b"LINE", b"LINE", b"LINEX", b"LIN", b"LINE 3"])
    elif pick == 15:
        # Short forms padded with NUL bytes still match as a whole.
        form = rng.choice([b"B", b"/H", b"H2", b"UL", b"<", b"I", b"/B"])
        text = form + b"\0" * rng.randrange(0, 4) + bytes(
            rng.choice(LETTERS) for _ in range(rng.randrange(4)))
    elif pick == 16:
        text = bytes(rng.choice(LETTERS + b" \r\n\t") for _ in range(rng.randrange(1, 12)))
    elif pick == 17:
        # Around the 33-byte limit of the tag text.
        base = rng.choice([b"B", b"LINE", b"/H", b"COLOR K 255", b"H1", b"X"])
        size = rng.choice([32, 33, 33, 34, 35, 40])
        text = base + bytes(rng.choice(LETTERS + b" ") for _ in range(max(0, size - len(base))))
    elif pick == 18:
        text = rng.choice([b"B\r\n", b"\r\nB", b"LI\rNE", b"/H\r\n", b"H1\r"])
    elif pick == 19:
        text = bytes([rng.choice([0xE2, 0xE0, 0xFE, 0xFF, 0xF7])]) + b"B"
    else:
        text = rng.choice([b"B", b"/B", b"H1", b"/H", b"LINE", b"I", b"UL", b"STRIKE",
                           b"FONT R", b"FONT T", b"COLOR $0000FF", b"COLOR K $00FFFF",
                           b"COLOR I", b"/COLOR", b"/FONT"])
    return mixed_case(rng, text) if rng.random() < 0.4 else text


def random_tag(rng):
    text = random_tag_text(rng)
    ending = rng.random()
    if ending < 0.85:
        return b"<" + text + b">"
    if ending < 0.93:
        return b"<" + text
    return b"<" + text + bytes(rng.choice(LETTERS) for _ in range(rng.randrange(1, 40))) + b">"


def random_word(rng, low, high):
    alphabet = LETTERS if rng.random() < 0.9 else LETTERS + HIGH + b">\0\n"
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def random_token(rng):
    r = rng.random()
    if r < 0.30:
        return random_word(rng, 1, 12)
    if r < 0.33:
        return random_word(rng, 13, 120)
    if r < 0.335:
        return random_word(rng, 1000, 6000)
    if r < 0.47:
        return b" " * rng.choice([1, 1, 1, 2, 3, 5])
    if r < 0.52:
        return b"\t" * rng.choice([1, 1, 2])
    if r < 0.62:
        return rng.choice([b"\r\n", b"\r\n", b"\r", b"\n", b"\n\r", b"\r\r\n", b"\r\n\r\n"])
    if r < 0.65:
        return bytes([rng.choice([0, 62, 60, 10, 0x80, 0xE9, 0xFF])])
    return random_tag(rng)


def random_document(rng):
    kind = rng.random()
    if kind < 0.01:
        # More line ends than the scroll bar can count.
        body = b"\r\n" * rng.randint(32700, 32767) if rng.random() < 0.5 else \
            b"\r" * rng.randint(32760, 40000)
        return body + b"".join(random_token(rng) for _ in range(rng.randrange(30)))
    if kind < 0.015:
        # One run longer than a signed 16-bit count.
        head = b"".join(random_token(rng) for _ in range(rng.randrange(5)))
        return head + rng.choice([b"x", b"ab", b"W"]) * rng.randint(32768, 40000) + \
            b"".join(random_token(rng) for _ in range(rng.randrange(10)))
    count = rng.choice([0, 1, 3, 8, 20, 40, 80, 200])
    doc = b"".join(random_token(rng) for _ in range(rng.randint(0, count)))
    if rng.random() < 0.08:
        doc += rng.choice([b"<", b"<LINE", b"<B", b"</H", b"<COLOR K 1E10", b"<H1"])
    return doc


def random_size(rng):
    def pick(tiny, typical, large):
        r = rng.random()
        if r < 0.15:
            return rng.randint(1, tiny)
        if r < 0.85:
            return rng.randint(tiny, typical)
        if r < 0.97:
            return rng.randint(typical, large)
        return 32767
    return pick(30, 800, 32767), pick(20, 600, 32767)


def random_scroll(rng, doc):
    # yoxrender takes requests in the signed 16-bit range only.
    lines = min(yox_model.line_end_count(doc), 32765)
    r = rng.random()
    if r < 0.15:
        return None
    if r < 0.35:
        return 0
    if r < 0.75:
        return rng.randint(0, lines + 2)
    if r < 0.85:
        return rng.randint(-50, -1)
    if r < 0.92:
        return rng.choice([-32768, 32767, lines, lines + 1])
    return rng.randint(-32768, 32767)


def random_case(rng):
    # The viewer refuses documents of 65,536 bytes or more.
    doc = random_document(rng)[:65535]
    width, height = random_size(rng)
    return doc, width, height, random_scroll(rng, doc)


# --- Fixed cases -----------------------------------------------------------

# Documents whose layout was worked out by hand from the rules, so that the
# model is checked on its own and not only against the renderer. Each entry:
# document, width, height, scroll request, and fields of numbered records.
TEXT, BG, FG = "text", "bg", "fg"
ANCHORS = [
    (b"a\tb", 640, 480, None, {2: {"x": 85, TEXT: "b"}}),
    (b"aaaaaaaaaa\tb", 640, 480, None, {2: {"x": 165}}),
    (b"aaaaaaaaaa bb", 100, 480, None, {2: {"x": 5, "y": 16, TEXT: "bb"}}),
    (b"aaaaa aaaa", 95, 480, None, {2: {"x": 45, "y": 0, TEXT: " aaaa"}}),
    (b"<COLOR K 255>a<COLOR $FF0000>b", 640, 480, None,
     {1: {BG: 255, FG: 0}, 2: {BG: 255, FG: 0xFF0000}}),
    (b"<COLOR K 1E10>a<color i>b\r\nc", 640, 480, None,
     {1: {BG: 0xFFFFFF}, 2: {FG: 0xFFFFFF, BG: 0}, 3: {FG: 0, BG: 0xFFFFFF}}),
    (b"<LINE>\r\nx", 640, 480, None,
     {1: {"op": "line", "x1": 5, "y1": 16, "x2": 630, "y2": 16}, 2: {"x": 5, "y": 32}}),
    (b"<H1>ab</H>cd\r\nef", 640, 480, None,
     {1: {TEXT: "ab", "height": 40, "weight": 700}, 2: {TEXT: "ef", "y": 40, "weight": 400}}),
    (b"l0\r\nl1\r\nl2", 640, 480, 1, {0: {"scroll": 1}, 1: {TEXT: "l1", "y": 0}}),
    (b"l0\r\nl1\r\nl2", 640, 480, 99, {0: {"scroll": 2}, 1: {TEXT: "l2"}}),
    (b"<<>x<>>", 640, 480, None, {1: {TEXT: "<", "x": 5}, 2: {TEXT: "x", "x": 13},
                                  3: {TEXT: ">"}}),
    (b"<LINE" + b"z" * 30 + b">x", 640, 480, None, {1: {"op": "line"}, 2: {TEXT: ">x"}}),
    (b"<FONT t><i>a</FONT>b", 640, 480, None,
     {1: {"face": "Courier New", "italic": 1}, 2: {"face": "Arial", "italic": 1}}),
]


def check_anchors():
    """Messages for every anchor the model lays out otherwise than worked out."""
    problems = []
    for doc, width, height, scroll, wanted in ANCHORS:
        records = yox_model.render(doc, width, height, scroll)
        for index, fields in wanted.items():
            got = records[index] if index < len(records) else {}
            if any(got.get(key) != value for key, value in fields.items()):
                problems.append("model on %r at %dx%d: record %d is %s, wanted %s"
                                % (doc, width, height, index, got, fields))
    return problems


# --- Running and comparing -----------------------------------------------

class Runner:
    def __init__(self, yoxrender, workdir):
        self.yoxrender = yoxrender
        self.workdir = workdir
        self.serial = itertools.count()

    def run(self, case, name=None):
        doc, width, height, scroll = case
        if name is None:
            name = "shrink%d" % next(self.serial)
        path = os.path.join(self.workdir, name + ".yox")
        with open(path, "wb") as f:
            f.write(doc)
        command = [self.yoxrender, "--metrics", "fixed", "--size", "%dx%d" % (width, height),
                   "--trace", "-"]
        if scroll is not None:
            command += ["--scroll", str(scroll)]
        command.append(path)
        done = subprocess.run(command, capture_output=True, timeout=60)
        os.unlink(path)
        try:
            records = drawing_trace.read_trace(done.stdout.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            records = [{"op": "unreadable trace", "error": str(error)}]
        return done.returncode, records


def difference(case, outcome):
    """None when yoxrender agrees with the model, else what differs."""
    status, actual = outcome
    doc, width, height, scroll = case
    expected = yox_model.render(doc, width, height, scroll)
    if status != 0:
        return {"index": None, "expected": "exit status 0", "actual": "exit status %d" % status}
    if actual == expected:
        return None
    index = next((i for i, (e, a) in enumerate(zip(expected, actual)) if e != a),
                 min(len(expected), len(actual)))
    return {"index": index,
            "expected": expected[index] if index < len(expected) else "(no more records)",
            "actual": actual[index] if index < len(actual) else "(no more records)",
            "counts": (len(expected), len(actual))}


def shrink(runner, pool, jobs, case, budget_seconds=8.0):
    """A small variant of a failing case that still fails, found greedily.

    Candidates are tried a batch at a time in parallel; the first failing one
    of a batch is kept.
    """
    deadline = time.monotonic() + budget_seconds

    def first_failing(candidates):
        for begin in range(0, len(candidates), jobs):
            if time.monotonic() >= deadline:
                return None
            batch = candidates[begin:begin + jobs]
            outcomes = list(pool.map(runner.run, batch))
            for candidate, outcome in zip(batch, outcomes):
                if difference(candidate, outcome) is not None:
                    return candidate
        return None

    doc, width, height, scroll = case
    chunk = max(1, len(doc) // 2)
    while time.monotonic() < deadline:
        cuts = [(doc[:i] + doc[i + chunk:], width, height, scroll)
                for i in range(0, len(doc), chunk)]
        found = first_failing(cuts)
        if found is not None:
            doc = found[0]
            chunk = min(chunk, max(1, len(doc) // 2))
        elif chunk > 1:
            chunk //= 2
        else:
            break
    # Plainer letters, then rounder sizes and scroll requests, where they keep it failing.
    # Long stretches of ordinary bytes measure the same as x's; short ones may
    # be tag names and stay.
    plain = re.sub(rb"[^\t\r\n <>\x00]{8,}", lambda m: b"x" * len(m.group(0)), doc)
    found = first_failing([(plain, width, height, scroll)] if plain != doc else [])
    if found is not None:
        doc = found[0]
    found = first_failing([(doc, width, height, s) for s in (None, 0) if s != scroll])
    if found is not None:
        scroll = found[3]
    sizes = [(100, 100), (200, 200), (640, 480), (width, 100), (100, height)]
    found = first_failing([(doc, w, h, scroll) for w, h in sizes if (w, h) != (width, height)])
    return found if found is not None else (doc, width, height, scroll)


def document_literal(doc):
    """The bytes as a Python expression, with long repeats written as products."""
    parts = []
    for m in re.finditer(rb"(.)\1{11,}|(?:(.)(?!\2{11}))+", doc, re.S):
        chunk = m.group(0)
        if m.group(1) is not None:
            parts.append("%r * %d" % (chunk[:1], len(chunk)))
        else:
            parts.append(repr(chunk if len(chunk) <= 300 else chunk[:150] + b"..." + chunk[-100:]))
    return " + ".join(parts) or "b''"


def describe(case, diff):
    doc, width, height, scroll = case
    lines = ["  document (%d bytes): %s" % (len(doc), document_literal(doc)),
             "  yoxrender --metrics fixed --size %dx%d%s --trace - DOC" %
             (width, height, "" if scroll is None else " --scroll %d" % scroll)]
    if diff["index"] is not None:
        lines.append("  first difference at record %d (model has %d records, yoxrender %d)"
                     % ((diff["index"],) + diff["counts"]))
    lines.append("  expected: %s" % json.dumps(diff["expected"]))
    lines.append("  actual:   %s" % json.dumps(diff["actual"]))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--yoxrender", required=True)
    parser.add_argument("--count", type=int, default=4000)
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--max-reports", type=int, default=3)
    args = parser.parse_args()

    began = time.monotonic()
    anchor_problems = check_anchors()
    rng = random.Random(args.seed)
    cases = [a[:4] for a in ANCHORS] + [random_case(rng) for _ in range(args.count)]
    failures = []
    with tempfile.TemporaryDirectory(prefix="yox-model-") as workdir:
        runner = Runner(args.yoxrender, workdir)
        reports = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            outcomes = pool.map(lambda item: runner.run(item[1], "case%d" % item[0]),
                                enumerate(cases))
            for number, (case, outcome) in enumerate(zip(cases, outcomes)):
                diff = difference(case, outcome)
                if diff is not None:
                    failures.append((number, case))
            for number, case in failures[:args.max_reports]:
                small = shrink(runner, pool, args.jobs, case)
                diff = difference(small, runner.run(small))
                if diff is None:  # the shrinker lost it; show the case as generated
                    small = case
                    diff = difference(case, runner.run(case))
                reports.append("case %d of seed %d, shrunk:\n%s" % (number, args.seed,
                                                                    describe(small, diff)))

    elapsed = time.monotonic() - began
    print("%d cases, %d mismatches, %.1f s" % (len(cases), len(failures), elapsed))
    for report in reports:
        print(report)
    for problem in anchor_problems:
        print(problem)
    return 1 if failures or anchor_problems else 0


if __name__ == "__main__":
    sys.exit(main())
