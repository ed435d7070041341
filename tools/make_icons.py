#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the six icons of the icon button and writes them into src/controls/tivicons.cpp.

Each icon is one dark colour whose alpha channel carries the shape, drawn at 16 and 32 pixels
from the same geometry (in a unit square) with 8 x 8 supersampling for the antialiasing.
Only the Python standard library is used.

    tools/make_icons.py                      rewrite src/controls/tivicons.cpp
    tools/make_icons.py --preview DIR        also write every icon scaled up 8 times to DIR
"""

import argparse
import base64
import math
import os
import struct
import zlib

INK = (0x1A, 0x1A, 0x1A)  # the colour does not matter: the button tints the alpha channel
SUBSAMPLES = 8


# --- geometry helpers: coverage functions of a point (x, y) in the unit square -> 0..1 -----------


def disc(cx, cy, r):
    return lambda x, y: 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else 0.0


def segment(ax, ay, bx, by, half_width):
    """A stroke with round caps from a to b."""

    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return 1.0 if (x - px) ** 2 + (y - py) ** 2 <= half_width**2 else 0.0

    return inside


def arc(cx, cy, r, start_deg, end_deg, half_width):
    """A stroke along a circle from start to end (degrees, counter-clockwise, y pointing down)."""
    ends = []
    for deg in (start_deg, end_deg):
        a = math.radians(deg)
        ends.append((cx + r * math.cos(a), cy - r * math.sin(a)))

    def inside(x, y):
        ang = math.degrees(math.atan2(-(y - cy), x - cx)) % 360.0
        span = (end_deg - start_deg) % 360.0
        if (ang - start_deg) % 360.0 <= span:
            d = abs(math.hypot(x - cx, y - cy) - r)
        else:
            d = min(math.hypot(x - ex, y - ey) for ex, ey in ends)
        return 1.0 if d <= half_width else 0.0

    return inside


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        qx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        if x < x0 or x > x1 or y < y0 or y > y1:
            return 0.0
        return 1.0 if qx * qx + qy * qy <= radius * radius else 0.0

    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        neg = s1 < 0 or s2 < 0 or s3 < 0
        pos = s1 > 0 or s2 > 0 or s3 > 0
        return 0.0 if (neg and pos) else 1.0

    return inside


def union(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


# --- the six icons: alpha(x, y) in 0..1 --------------------------------------------------------


def icon_quit():
    body = disc(0.5, 0.5, 0.47)
    d = 0.17
    cross = union(segment(0.5 - d, 0.5 - d, 0.5 + d, 0.5 + d, 0.07),
                  segment(0.5 - d, 0.5 + d, 0.5 + d, 0.5 - d, 0.07))
    return lambda x, y: body(x, y) * (1.0 - cross(x, y))


def icon_settings():
    teeth = 8
    body_r, tip_r, hole_r = 0.34, 0.48, 0.14
    base_half, tip_half = 0.36, 0.22  # half-widths of a tooth in units of the tooth pitch

    def inside(x, y):
        dx, dy = x - 0.5, y - 0.5
        r = math.hypot(dx, dy)
        if r < hole_r or r > tip_r:
            return 0.0
        if r <= body_r:
            return 1.0
        pitch = 2.0 * math.pi / teeth
        a = math.atan2(dy, dx) + pitch / 2.0  # teeth point straight up, down and sideways
        off = abs((a % pitch) - pitch / 2.0) / pitch
        t = (r - body_r) / (tip_r - body_r)
        return 1.0 if off <= base_half + (tip_half - base_half) * t else 0.0

    return inside


def icon_help():
    body = disc(0.5, 0.5, 0.47)
    hw = 0.065
    mark = union(
        arc(0.5, 0.36, 0.14, -90.0, 165.0, hw),  # the hook: from the bottom, right, over the top
        segment(0.5, 0.5, 0.5, 0.58, hw),
        disc(0.5, 0.75, 0.075),
    )
    return lambda x, y: body(x, y) * (1.0 - mark(x, y))


def icon_about():
    bubble = union(
        rounded_rect(0.04, 0.08, 0.96, 0.72, 0.2),
        triangle((0.52, 0.60), (0.84, 0.60), (0.88, 0.97)),
    )
    # lines one pixel high at 16 pixels and two at 32, on whole pixels so they stay crisp
    hh = 1 / 32
    lines = union(*(rounded_rect(0.25, yc - hh, 0.75, yc + hh, hh) for yc in (9 / 32, 13 / 32, 17 / 32)))
    # the lines are cut out only halfway, so they show at half strength when tinted
    return lambda x, y: bubble(x, y) * (1.0 - 0.5 * lines(x, y))


def icon_delete():
    # a one-pixel outline at 16 pixels (two at 32) on whole pixels: corner pieces and one dash in
    # the middle of each side
    lo, hi, hw = 1.5 / 16, 14.5 / 16, 0.5 / 16
    pieces = []
    for a, b in ((lo, 4 / 16 - hw), (6 / 16 + hw, 10 / 16 - hw), (12 / 16 + hw, hi)):
        pieces += [
            rect_stroke(a, lo, b, lo, hw),
            rect_stroke(a, hi, b, hi, hw),
            rect_stroke(lo, a, lo, b, hw),
            rect_stroke(hi, a, hi, b, hw),
        ]
    d = 0.16
    cross = union(segment(0.5 - d, 0.5 - d, 0.5 + d, 0.5 + d, 0.075),
                  segment(0.5 - d, 0.5 + d, 0.5 + d, 0.5 - d, 0.075))
    return union(cross, *pieces)


def rect_stroke(ax, ay, bx, by, hw):
    """A straight stroke with square caps (the corners of the dashed square stay sharp)."""
    x0, x1 = min(ax, bx) - hw, max(ax, bx) + hw
    y0, y1 = min(ay, by) - hw, max(ay, by) + hw
    return lambda x, y: 1.0 if x0 <= x <= x1 and y0 <= y <= y1 else 0.0


def icon_grid():
    tiles = []
    for row in range(3):
        for col in range(3):
            x0, y0 = col * 0.375, row * 0.375
            tiles.append(rounded_rect(x0, y0, x0 + 0.25, y0 + 0.25, 0.05))
    return union(*tiles)


ICONS = [icon_quit, icon_settings, icon_help, icon_about, icon_delete, icon_grid]


# --- rendering and PNG ---------------------------------------------------------------------------


def render(shape, size):
    alpha = []
    n = SUBSAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            total = 0.0
            for sy in range(n):
                for sx in range(n):
                    total += shape((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
            row.append(round(255 * total / (n * n)))
        alpha.append(row)
    return alpha


def png(alpha, scale=1):
    size = len(alpha) * scale
    raw = bytearray()
    for py in range(size):
        raw.append(0)
        for px in range(size):
            raw += bytes(INK) + bytes([alpha[py // scale][px // scale]])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


SOURCE_HEAD = """\
// Generated by tools/make_icons.py: edit the drawing there and run it again.
#include "tivicons.h"

namespace {

// PNG images (8-bit RGBA, one dark colour, the shape in the alpha channel), Base64 encoded:
// [icon][0] is the 16-pixel image, [icon][1] the 32-pixel image.
const char *const kIconPng[TivIconCount][2] = {
"""

SOURCE_TAIL = """\
};

} // namespace

QByteArray TivIconPng(int type, int size) {
    if (type < 0 || type >= TivIconCount || (size != 16 && size != 32))
        return {};
    return QByteArray::fromBase64(QByteArray(kIconPng[type][size == 32 ? 1 : 0]));
}
"""


def c_string(text, indent):
    width = 100 - indent - 3  # the quotes and a comma
    parts = [text[i:i + width] for i in range(0, len(text), width)]
    return "\n".join(" " * indent + '"' + p + '"' for p in parts)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(root, "src/controls/tivicons.cpp"))
    parser.add_argument("--preview", metavar="DIR", help="also write 8x enlarged PNGs here")
    args = parser.parse_args()

    out = [SOURCE_HEAD]
    for index, make in enumerate(ICONS):
        shape = make()
        out.append("    {\n")
        for size in (16, 32):
            alpha = render(shape, size)
            data = base64.b64encode(png(alpha)).decode("ascii")
            out.append(c_string(data, 8) + ",\n")
            if args.preview:
                os.makedirs(args.preview, exist_ok=True)
                with open(os.path.join(args.preview, f"icon{index}_{size}.png"), "wb") as f:
                    f.write(png(alpha, 8))
        out.append("    },\n")
    out.append(SOURCE_TAIL)
    with open(args.output, "w", encoding="ascii") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
