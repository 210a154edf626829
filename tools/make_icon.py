#!/usr/bin/env python3
"""Draws the application icon: five bars on a dark tile, joined by springs.

Writes resources/linux/quorvane.svg and PNG files of the same drawing
(resources/linux/quorvane-48.png, quorvane-256.png). Standard library only:
the PNG files are rasterised here, with 4 x 4 supersampling.

    python3 tools/make_icon.py [OUTDIR]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256  # the drawing's own units

TILE = (0x1c, 0x22, 0x2b)
TILE_EDGE = (0x3a, 0x46, 0x55)
BAR = (0xe3, 0xb4, 0x4f)
BAR_LIGHT = (0xf6, 0xdb, 0x95)
SPRING = (0x7f, 0xc8, 0xd9)

# Five bars of different lengths, like the resonator's, stacked on the tile.
BARS = [(52, 40, 152), (84, 56, 176), (116, 40, 136), (148, 64, 160), (180, 48, 168)]
BAR_HEIGHT = 14
# Springs between neighbouring bars: x positions along them.
SPRINGS = [(0, 1, 96), (0, 1, 170), (1, 2, 72), (1, 2, 150), (2, 3, 120),
           (2, 3, 180), (3, 4, 90), (3, 4, 190)]


def hexcolour(c):
    return "#%02x%02x%02x" % c


def spring_points(x, y0, y1, turns=4, width=7):
    """A zig-zag from (x, y0) to (x, y1)."""
    pts = [(x, y0)]
    n = turns * 2
    for i in range(1, n):
        y = y0 + (y1 - y0) * i / n
        pts.append((x + (width if i % 2 else -width), y))
    pts.append((x, y1))
    return pts


def shapes():
    """The drawing as a list of shapes, back to front."""
    out = [("rrect", 8, 8, 240, 240, 40, TILE_EDGE), ("rrect", 14, 14, 228, 228, 34, TILE)]
    for a, b, x in SPRINGS:
        ya = BARS[a][0] + BAR_HEIGHT
        yb = BARS[b][0]
        out.append(("poly", spring_points(x, ya, yb), 4.0, SPRING))
    for y, x, length in BARS:
        out.append(("rrect", x, y, length, BAR_HEIGHT, 5, BAR))
        out.append(("rrect", x + 4, y + 3, length - 8, 3, 1.5, BAR_LIGHT))
    return out


def svg():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for s in shapes():
        if s[0] == "rrect":
            _, x, y, w, h, r, c = s
            lines.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                         % (x, y, w, h, r, hexcolour(c)))
        else:
            _, pts, width, c = s
            p = " ".join("%g,%g" % (px, py) for px, py in pts)
            lines.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%g" '
                         'stroke-linejoin="round" stroke-linecap="round"/>' % (p, hexcolour(c), width))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def inside_rrect(px, py, x, y, w, h, r):
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def raster(size, ss=4):
    """RGBA rows of the drawing at size x size pixels."""
    scale = SIZE / (size * ss)
    drawing = shapes()
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    px = (i * ss + si + 0.5) * scale
                    py = (j * ss + sj + 0.5) * scale
                    colour = None
                    for s in drawing:
                        if s[0] == "rrect":
                            if inside_rrect(px, py, *s[1:6]):
                                colour = s[6]
                        else:
                            pts, width = s[1], s[2]
                            if any(segment_distance(px, py, *pts[k], *pts[k + 1]) <= width / 2
                                   for k in range(len(pts) - 1)):
                                colour = s[3]
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            n = ss * ss
            alpha = acc[3] / n
            if alpha > 0:
                # Colours are averaged over the covered samples only (straight alpha).
                covered = acc[3] / 255
                row += bytes((round(acc[0] / covered), round(acc[1] / covered),
                              round(acc[2] / covered), round(alpha)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size):
    rows = raster(size)
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "linux")
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "quorvane.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in (48, 256):
        with open(os.path.join(outdir, "quorvane-%d.png" % size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
