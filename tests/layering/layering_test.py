#!/usr/bin/env python3
"""Holds the code to the rooms of the house.

The rooms and who may use whom are the table under "## Architecture" in the
README: this script reads that table, every quoted #include under src/ and
tests/, and every target_link_libraries() under src/, and names each arrow
that the table does not allow, with its file and line.

  layering_test.py ROOT            check the tree at ROOT
  layering_test.py --self-test     plant forbidden arrows in a copy of a small
                                   tree and check that each one is found
"""

import pathlib
import re
import shutil
import sys
import tempfile

EVERYTHING = "everything"
NOTHING = "nothing of ours"

# Test folders that run the programs as a whole may use every room.
WHOLE_PROGRAM_TESTS = {"app", "robust", "install", "model", "xserver", "layering", "testing"}


def read_table(readme):
    """Returns {room pattern: set of room patterns, or EVERYTHING}."""
    text = readme.read_text(encoding="utf-8")
    section = re.search(r"^## Architecture\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise SystemExit(f"layering: {readme} has no '## Architecture' section")
    table = {}
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0].startswith("`"):
            continue
        room = re.findall(r"`([^`]+)`", cells[0])[0]
        uses = cells[-1]
        if uses.startswith(EVERYTHING):
            table[room] = EVERYTHING
        elif uses.startswith(NOTHING):
            table[room] = set()
        else:
            table[room] = set(re.findall(r"`([^`]+)`", uses))
    if not table:
        raise SystemExit(f"layering: no rooms found in the table of {readme}")
    return table


def room_pattern(room, table):
    """The row of the table that a room (a folder below src/) belongs to."""
    if room in table:
        return room
    parent = room.rsplit("/", 1)[0] if "/" in room else None
    if parent and f"{parent}/*" in table:
        return f"{parent}/*"
    return None


def allowed(user, used, table):
    """May room `user` use room `used`? Both are folders below src/."""
    if user == used:
        return True
    row = room_pattern(user, table)
    if row is None:
        return False
    uses = table[row]
    if uses == EVERYTHING:
        return True
    return used in uses or (room_pattern(used, table) in uses and room_pattern(used, table) != row)


def room_of_source(path, src):
    """The room of a file below src/: its folder (files directly in
    src/platform/ are the platform core)."""
    return path.parent.relative_to(src).as_posix()


def room_of_include(include, rooms):
    """The room an include such as "platform/qt/surface.h" names, or None
    for a header that is not in src/ (a test's own, a generated one)."""
    folder = include.rsplit("/", 1)[0] if "/" in include else None
    return folder if folder in rooms else None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def test_rule(folder, rooms):
    """The room that the tests in tests/FOLDER test: the room of the same
    folder or of the nearest folder above it (tests/platform/contract tests
    the platform core); EVERYTHING for the tests of whole programs."""
    if folder.split("/")[0] in WHOLE_PROGRAM_TESTS:
        return EVERYTHING
    while folder not in rooms and "/" in folder:
        folder = folder.rsplit("/", 1)[0]
    return folder


def check(root):
    root = pathlib.Path(root)
    src = root / "src"
    table = read_table(root / "README.md")
    sources = [p for p in src.rglob("*") if p.suffix in (".h", ".cpp")]
    rooms = {room_of_source(p, src) for p in sources}
    faults = []

    for room in sorted(rooms):
        if room_pattern(room, table) is None:
            faults.append(f"src/{room}: a room that the table in README.md does not name")

    for path in sorted(sources):
        user = room_of_source(path, src)
        for number, include in includes(path):
            used = room_of_include(include, rooms)
            if used is not None and not allowed(user, used, table):
                faults.append(f"{path.relative_to(root)}:{number}: {user} -> {used} "
                              f"(#include \"{include}\") is not allowed")

    # Targets: the room of each one is the folder whose CMakeLists.txt makes it.
    target_room = {}
    lists = sorted(src.rglob("CMakeLists.txt"))
    for cmake in lists:
        text = cmake.read_text(encoding="utf-8")
        for name in re.findall(r"add_(?:library|executable)\(\s*([\w-]+)", text):
            target_room[name] = cmake.parent.relative_to(src).as_posix()
    for cmake in lists:
        text = cmake.read_text(encoding="utf-8")
        for call in re.finditer(r"target_link_libraries\(\s*([^\s)]+)([^)]*)\)", text, re.S):
            user = target_room.get(call.group(1))
            if user is None or user == ".":
                continue
            number = text.count("\n", 0, call.start()) + 1
            for token in call.group(2).split():
                used = target_room.get(token)
                if used is not None and used != "." and not allowed(user, used, table):
                    faults.append(f"{cmake.relative_to(root)}:{number}: {user} -> {used} "
                                  f"(links {token}) is not allowed")

    tests = root / "tests"
    for path in sorted(p for p in tests.rglob("*") if p.suffix in (".h", ".cpp")):
        folder = path.parent.relative_to(tests).as_posix()
        rule = test_rule(folder, rooms)
        if rule == EVERYTHING:
            continue
        for number, include in includes(path):
            used = room_of_include(include, rooms)
            if used is None or used in ("testing", "platform/headless", "shell"):
                continue
            if not allowed(rule, used, table):
                faults.append(f"{path.relative_to(root)}:{number}: tests of {rule} -> {used} "
                              f"(#include \"{include}\") is not allowed")
    return faults


def self_test(root):
    """Plants one forbidden arrow of each kind in a copy of the tree and
    checks that each is named, file, line and arrow."""
    plants = [
        ("src/support/planted.h", '#include "shell/main_program.h"\n',
         'src/support/planted.h:1: support -> shell'),
        ("src/platform/headless/planted.h", '\n#include "platform/qt/qt_host.h"\n',
         'src/platform/headless/planted.h:2: platform/headless -> platform/qt'),
        ("src/platform/planted.h", '#include "render/markup.h"\n',
         'src/platform/planted.h:1: platform -> render'),
        ("tests/render/planted.h", '#include "platform/qt/qt_host.h"\n',
         'tests/render/planted.h:1: tests of render -> platform/qt'),
        ("src/support/CMakeLists.txt", None, 'src/support/CMakeLists.txt'),
        # Hosts use the platform and the font room only; the font room is no
        # host and uses no host, and the core uses neither.
        ("src/platform/fonts/planted.h", '#include "platform/raster/raster_host.h"\n',
         'src/platform/fonts/planted.h:1: platform/fonts -> platform/raster'),
        ("src/platform/planted.h", '#include "platform/fonts/face_metrics.h"\n',
         'src/platform/planted.h:1: platform -> platform/fonts'),
        ("src/platform/qt/planted.h", '#include "platform/raster/raster_host.h"\n',
         'src/platform/qt/planted.h:1: platform/qt -> platform/raster'),
        # The page text serves the hosts and uses none of them.
        ("src/platform/page_text/planted.h", '#include "platform/qt/qt_host.h"\n',
         'src/platform/page_text/planted.h:1: platform/page_text -> platform/qt'),
        ("src/newroom/planted.h", '#include "platform/types.h"\n',
         'src/newroom: a room that the table in README.md does not name'),
    ]
    failures = 0
    for relative, text, expected in plants:
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch) / "tree"
            shutil.copytree(root / "src", copy / "src")
            shutil.copytree(root / "tests", copy / "tests",
                            ignore=shutil.ignore_patterns("*.yox", "*.trace", "*.bin", "*.png"))
            shutil.copy(root / "README.md", copy / "README.md")
            if check(copy):
                print(f"layering: the copy is not clean before the plant {relative}")
                failures += 1
                continue
            target = copy / relative
            target.parent.mkdir(parents=True, exist_ok=True)
            if text is None:
                # A link upward: the support room links the shell's target.
                with target.open("a", encoding="utf-8") as out:
                    out.write("target_link_libraries(yox_support PRIVATE yox_shell)\n")
            else:
                target.write_text(text, encoding="utf-8")
            found = check(copy)
            if not any(f.startswith(expected) for f in found):
                print(f"layering: planted {relative}, expected '{expected}', found {found}")
                failures += 1
    print(f"layering self-test: {len(plants) - failures} of {len(plants)} plants found")
    return failures == 0


def main(argv):
    here = pathlib.Path(__file__).resolve().parents[2]
    if len(argv) > 1 and argv[1] == "--self-test":
        return 0 if self_test(pathlib.Path(argv[2]) if len(argv) > 2 else here) else 1
    root = pathlib.Path(argv[1]) if len(argv) > 1 else here
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layering: {len(faults)} arrows that the rooms table does not allow")
        return 1
    print("layering: every include and link follows the rooms table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
