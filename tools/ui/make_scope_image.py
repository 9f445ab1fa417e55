#!/usr/bin/env python3
"""Draws the sniper scope's overlay picture and its sprite asset.

Run from anywhere: python3 tools/ui/make_scope_image.py [content folder]
The picture covers the whole screen (16:9): black around a round lens,
clear inside, with thin reticle lines and range marks. It is drawn at half
of 1920 x 1080 and stretched by the overlay. The files are
content/resources/ui/scope.png and content/assets/sprites/Scope.json. The
output is the same on every run.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pointer_images import write_png  # noqa: E402

WIDTH, HEIGHT = 960, 540
RADIUS = 0.46 * HEIGHT
RIM = 6.0  # soft edge of the lens, pixels
LINE = 1.0  # half width of the thin reticle lines
POST = 3.0  # half width of the heavy outer posts
GAP = 0.30 * RADIUS  # where the heavy posts start, from the centre


def alpha_at(x, y):
    """Opacity of the black overlay at pixel centre (x, y)."""
    dx, dy = x - WIDTH / 2, y - HEIGHT / 2
    d = (dx * dx + dy * dy) ** 0.5
    if d >= RADIUS:
        return 1.0
    a = max(0.0, (d - (RADIUS - RIM)) / RIM)
    ax, ay = abs(dx), abs(dy)
    if ay <= LINE or ax <= LINE:
        a = max(a, 0.9)
    if (ay <= POST and ax >= GAP) or (ax <= POST and ay >= GAP):
        a = 1.0
    # Range marks on the lower vertical line.
    for k in range(1, 4):
        if ax <= 6 - k and abs(dy - k * 0.07 * RADIUS) <= 1.0:
            a = max(a, 0.9)
    return a


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            a = alpha_at(x + 0.5, y + 0.5)
            row += bytes((0, 0, 0, int(round(a * 255))))
        rows.append(bytes(row))
    png = os.path.join(content, "resources", "ui", "scope.png")
    write_png(png, WIDTH, HEIGHT, rows)
    sprite = os.path.join(content, "assets", "sprites", "Scope.json")
    with open(sprite, "w") as f:
        f.write('{"type": "Sprite", "fields": {"texture": "ui/scope.png"}}\n')


if __name__ == "__main__":
    main()
