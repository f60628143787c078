"""Asks a desktop's thumbnail service for a document's thumbnail, as a file
manager asks it, then checks what lands in the thumbnail cache.

    thumbnail_service.py tumbler DOCUMENT FLAVOUR...
    thumbnail_service.py gnome DOCUMENT FLAVOUR...

tumbler is asked over D-Bus on the session bus (it must already own its
name there); GNOME's factory is GnomeDesktop's DesktopThumbnailFactory,
which runs the thumbnailer in its sandbox. FLAVOUR is normal (128 pixels) or
large (256). For each flavour the cache under $XDG_CACHE_HOME must hold
thumbnails/FLAVOUR/MD5-OF-URI.png: a PNG that gdk-pixbuf reads, whose longer
side is the flavour's size, not of one colour, with Thumb::URI and
Thumb::MTime naming the document as it is. Prints one line per thumbnail.
Runs under Debian's own /usr/bin/python3, where gi lives.
"""

import hashlib
import os
import re
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import GdkPixbuf, Gio, GLib, GnomeDesktop  # noqa: E402

MIME_TYPE = "text/x-yox"
SIZES = {"normal": 128, "large": 256}
TUMBLER = "org.freedesktop.thumbnails.Thumbnailer1"
TUMBLER_PATH = "/org/freedesktop/thumbnails/Thumbnailer1"
TIMEOUT_S = 60


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def ask_tumbler(uri, flavour):
    """Queues the document and waits for tumbler's Ready or Error for it."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    outcome = {}
    handle = None

    def on_signal(_connection, _sender, _path, _interface, name, parameters):
        values = parameters.unpack()
        if handle is None or values[0] != handle:
            return
        if name == "Ready" and uri in values[1]:
            outcome["ready"] = True
        elif name == "Error" and uri in values[1]:
            outcome["error"] = f"code {values[2]}: {values[3]}"
        elif name == "Finished":
            loop.quit()

    bus.signal_subscribe(TUMBLER, TUMBLER, None, TUMBLER_PATH, None,
                         Gio.DBusSignalFlags.NONE, on_signal)
    handle = bus.call_sync(TUMBLER, TUMBLER_PATH, TUMBLER, "Queue",
                           GLib.Variant("(asasssu)", ([uri], [MIME_TYPE], flavour,
                                                     "default", 0)),
                           GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE,
                           TIMEOUT_S * 1000, None).unpack()[0]
    GLib.timeout_add_seconds(TIMEOUT_S, loop.quit)
    loop.run()
    if "error" in outcome:
        fail(f"tumbler ({flavour}): {outcome['error']}")
    if "ready" not in outcome:
        fail(f"tumbler ({flavour}): no Ready for {uri} within {TIMEOUT_S} s")


def ask_gnome(uri, mtime, flavour):
    """What a file manager does: can it be thumbnailed, make it, keep it."""
    size = (GnomeDesktop.DesktopThumbnailSize.LARGE if flavour == "large"
            else GnomeDesktop.DesktopThumbnailSize.NORMAL)
    factory = GnomeDesktop.DesktopThumbnailFactory.new(size)
    if not factory.can_thumbnail(uri, MIME_TYPE, mtime):
        fail(f"GNOME's factory knows no thumbnailer for {MIME_TYPE}")
    try:
        pixbuf = factory.generate_thumbnail(uri, MIME_TYPE, None)
    except GLib.Error as error:
        fail(f"GNOME's factory ({flavour}): {error.message}")
    if pixbuf is None:
        fail(f"GNOME's factory ({flavour}) made no thumbnail")
    factory.save_thumbnail(pixbuf, uri, mtime, None)


def check_cache(uri, mtime, flavour):
    cache = os.environ["XDG_CACHE_HOME"]
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    path = os.path.join(cache, "thumbnails", flavour, name)
    if not os.path.isfile(path):
        found = [os.path.join(d, f) for d, _, files in os.walk(cache) for f in files]
        fail(f"no {path}; the cache holds {found}")
    try:
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    except GLib.Error as error:
        fail(f"{path} is no image: {error.message}")
    with open(path, "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            fail(f"{path} is not a PNG")
    width, height = pixbuf.get_width(), pixbuf.get_height()
    if max(width, height) != SIZES[flavour] or min(width, height) < 1:
        fail(f"{path} is {width}x{height}, not {SIZES[flavour]} on its longer side")
    if len(set(pixbuf.get_pixels())) < 2:
        fail(f"{path} is of one colour")
    keys = {key: pixbuf.get_option(f"tEXt::{key}") for key in ("Thumb::URI", "Thumb::MTime")}
    if keys["Thumb::URI"] != uri:
        fail(f"{path}: Thumb::URI is {keys['Thumb::URI']!r}, not {uri!r}")
    # Seconds since the epoch; tumbler adds the microseconds after a point,
    # which readers that compare whole seconds take as the same time.
    if not re.fullmatch(str(mtime) + r"(\.[0-9]+)?", keys["Thumb::MTime"] or ""):
        fail(f"{path}: Thumb::MTime is {keys['Thumb::MTime']!r}, not {mtime}")
    print(f"{flavour}: {path} {width}x{height} {os.path.getsize(path)} bytes "
          f"Thumb::URI={keys['Thumb::URI']} Thumb::MTime={keys['Thumb::MTime']}")


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("tumbler", "gnome") or \
            not set(sys.argv[3:]) <= set(SIZES):
        fail(__doc__)
    service, document, flavours = sys.argv[1], sys.argv[2], sys.argv[3:]
    uri = Gio.File.new_for_path(document).get_uri()
    mtime = int(os.stat(document).st_mtime)
    for flavour in flavours:
        if service == "tumbler":
            ask_tumbler(uri, flavour)
        else:
            ask_gnome(uri, mtime, flavour)
        check_cache(uri, mtime, flavour)


if __name__ == "__main__":
    main()
