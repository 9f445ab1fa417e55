#!/usr/bin/env python3
"""Draws the mission target pointer's two icons into content/resources/ui.

Run from anywhere: python3 tools/ui/make_pointer_images.py [output folder]
pointer.png marks a target on screen (a ring around a dot); pointer_edge.png
is held at the screen's edge and points along +x, the direction the HUD turns
it from. The output is the same on every run, so the images in the
repository can be checked against the script.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges
FILL = (255, 196, 40)
OUTLINE = (30, 20, 0)


def write_png(path, width, height, rows):
    """rows: one bytes object of RGBA pixels per row, top row first."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(shade, fill_colour=FILL):
    """shade(x, y) -> None, 'fill' or 'outline' for a point in [-1, 1]^2, y up."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            fill = outline = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    kind = shade(x, y)
                    fill += kind == "fill"
                    outline += kind == "outline"
            covered = fill + outline
            if covered == 0:
                row += bytes((0, 0, 0, 0))
                continue
            colour = [(fill_colour[i] * fill + OUTLINE[i] * outline) // covered for i in range(3)]
            alpha = 255 * covered // (SAMPLES * SAMPLES)
            row += bytes(colour + [alpha])
        rows.append(bytes(row))
    return rows


def on_screen(x, y):
    r = math.hypot(x, y)
    if 0.62 <= r <= 0.82 or r <= 0.22:
        return "fill"
    if 0.54 <= r <= 0.9 or r <= 0.3:
        return "outline"
    return None


def arrow_distance(x, y):
    """Signed distance-like value to an arrow head pointing along +x (negative inside)."""
    tip, back, half = 0.85, -0.55, 0.7
    # The three edges of the triangle (tip, back-top, back-bottom), as inward half-planes.
    edges = [((back, half), (tip, 0.0)), ((tip, 0.0), (back, -half)), ((back, -half), (back, half))]
    worst = -1e9
    for (x0, y0), (x1, y1) in edges:
        ex, ey = x1 - x0, y1 - y0
        length = math.hypot(ex, ey)
        # Outward normal for a clockwise triangle.
        nx, ny = -ey / length, ex / length
        worst = max(worst, (x - x0) * nx + (y - y0) * ny)
    return worst


def off_screen(x, y):
    d = arrow_distance(x, y)
    if d <= -0.08:
        return "fill"
    if d <= 0:
        return "outline"
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content",
                                                              "resources", "ui")
    os.makedirs(out, exist_ok=True)
    for name, shade in (("pointer.png", on_screen), ("pointer_edge.png", off_screen)):
        write_png(os.path.join(out, name), SIZE, SIZE, render(shade))


if __name__ == "__main__":
    main()
