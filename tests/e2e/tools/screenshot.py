#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The screen as the user sees it on a Wayland desktop, from the compositor itself (the X side
of XWayland does not hold what the compositor shows), for the end-to-end tests:
  screenshot.py gnome|kde shot FILE.png            the whole screen, as a PNG
  screenshot.py gnome|kde pixels X Y [X Y ...]     the colour at each point as RRGGBB
  screenshot.py gnome|kde census X Y W H RRGGBB    counts the rectangle's pixels: light ones
                                                   (every channel at least B0), black ones
                                                   (000000) and those of the colour; prints
                                                   "LIGHT BLACK COLOUR"
  screenshot.py gnome|kde samples X Y SECONDS      the colour at the point again and again, one
                                                   RRGGBB line a sample, until it has changed
                                                   and come back to the first one (a window
                                                   shown there and gone), or the seconds pass
GNOME's shell takes screenshots only for the programs it trusts, which it knows by the bus
names they own: this one owns one of those names on the test's private bus, the first that no
other run of it holds.
KWin takes them for anyone when started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, and
writes the raw image into a pipe.
Exits 1 with a message when the compositor gives no image."""
import os
import struct
import sys
import tempfile
import time
import zlib

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TIMEOUT_MS = 10000


GNOME_TRUSTED = ("org.gnome.Screenshot", "org.gnome.SettingsDaemon.MediaKeys",
                 "org.freedesktop.impl.portal.desktop.gnome",
                 "org.freedesktop.impl.portal.desktop.gtk")
gnome_trusted = False


def gnome_trust(bus):
    global gnome_trusted
    if gnome_trusted:
        return
    for name in GNOME_TRUSTED:
        # Flag 4: not queued behind another owner; answer 1: the name is ours.
        answer = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "RequestName",
                               GLib.Variant("(su)", (name, 4)), None, Gio.DBusCallFlags.NONE,
                               TIMEOUT_MS, None).unpack()[0]
        if answer == 1:
            gnome_trusted = True
            return
    sys.exit("screenshot.py: every name GNOME Shell trusts is taken")


def gnome_area(bus, x, y, w, h):
    """The area as (width, height, rows of RGB tuples), through GNOME Shell's Screenshot."""
    gnome_trust(bus)
    fd, path = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        ok, _ = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell/Screenshot",
                              "org.gnome.Shell.Screenshot", "ScreenshotArea",
                              GLib.Variant("(iiiibs)", (x, y, w, h, False, path)), None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()
        if not ok:
            sys.exit("screenshot.py: GNOME Shell took no screenshot")
        with open(path, "rb") as f:
            return read_png(f.read())
    finally:
        os.unlink(path)


def kde_area(bus, x, y, w, h):
    """The area through KWin's ScreenShot2."""
    return kde_capture(bus, "CaptureArea", "(iiuua{sv}h)", (x, y, w, h))


def kde_capture(bus, method, signature, args):
    """KWin's image, read from the pipe it writes."""
    reader, writer = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(writer)
    os.close(writer)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", method,
        GLib.Variant(signature, args + ({"native-resolution": GLib.Variant("b", True)}, index)),
        GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, TIMEOUT_MS, fds, None)
    # The reply comes before the data; the pipe ends when KWin has written it all.
    del fds
    info = reply.unpack()[0]
    data = b""
    while True:
        chunk = os.read(reader, 1 << 20)
        if not chunk:
            break
        data += chunk
    os.close(reader)
    width, height, stride, fmt = info["width"], info["height"], info["stride"], info["format"]
    # QImage formats: 4 RGB32, 5 ARGB32, 6 ARGB32 premultiplied (in memory B G R A on this
    # little-endian machine); 17 RGBX8888, 18 RGBA8888, 19 premultiplied (R G B A).
    if fmt in (4, 5, 6):
        order = (2, 1, 0)
    elif fmt in (17, 18, 19):
        order = (0, 1, 2)
    else:
        sys.exit(f"screenshot.py: KWin gave an image of format {fmt}")
    rows = []
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        rows.append([(line[i + order[0]], line[i + order[1]], line[i + order[2]])
                     for i in range(0, len(line), 4)])
    return width, height, rows


def read_png(blob):
    """8-bit RGB or RGBA, not interlaced: what GNOME Shell writes."""
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("screenshot.py: not a PNG")
    pos, idat = 8, b""
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"screenshot.py: a PNG of depth {depth}, colour type {colour}")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, bpp)])
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                                   0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("gnome", "kde"):
        sys.exit(__doc__)
    desktop, what = sys.argv[1], sys.argv[2]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    area = gnome_area if desktop == "gnome" else kde_area
    if what == "shot" and len(sys.argv) == 4:
        if desktop == "gnome":
            # GNOME writes the PNG itself.
            gnome_trust(bus)
            ok, _ = bus.call_sync("org.gnome.Shell", "/org/gnome/Shell/Screenshot",
                                  "org.gnome.Shell.Screenshot", "Screenshot",
                                  GLib.Variant("(bbs)", (False, False,
                                                         os.path.abspath(sys.argv[3]))),
                                  None, Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()
            if not ok:
                sys.exit("screenshot.py: GNOME Shell took no screenshot")
        else:
            width, height, rows = kde_capture(bus, "CaptureWorkspace", "(a{sv}h)", ())
            write_png(sys.argv[3], width, height, rows)
        return
    if what == "census" and len(sys.argv) == 8:
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        colour = tuple(bytes.fromhex(sys.argv[7]))
        _, _, rows = area(bus, x, y, w, h)
        pixels = [p for row in rows for p in row]
        print(sum(1 for p in pixels if min(p) >= 0xB0), sum(1 for p in pixels if p == (0, 0, 0)),
              sum(1 for p in pixels if p == colour))
        return
    if what == "samples" and len(sys.argv) == 6:
        x, y = int(sys.argv[3]), int(sys.argv[4])
        deadline = time.monotonic() + float(sys.argv[5])
        first, changed = None, False
        while time.monotonic() < deadline:
            colour = area(bus, x, y, 1, 1)[2][0][0]
            print("%02X%02X%02X" % colour, flush=True)
            first = first or colour
            if colour != first:
                changed = True
            elif changed:
                return
        return
    if what == "pixels" and len(sys.argv) >= 5 and len(sys.argv) % 2 == 1:
        points = [(int(sys.argv[i]), int(sys.argv[i + 1])) for i in range(3, len(sys.argv), 2)]
        left = min(p[0] for p in points)
        top = min(p[1] for p in points)
        width = max(p[0] for p in points) - left + 1
        height = max(p[1] for p in points) - top + 1
        got_w, got_h, rows = area(bus, left, top, width, height)
        for x, y in points:
            if y - top >= got_h or x - left >= got_w:
                sys.exit(f"screenshot.py: {x},{y} is outside the image")
            print("%02X%02X%02X" % rows[y - top][x - left])
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main()
    except GLib.Error as error:
        sys.exit(f"screenshot.py: {error.message}")
