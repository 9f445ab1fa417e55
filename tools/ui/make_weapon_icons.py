#!/usr/bin/env python3
"""Draws the loadout strip's weapon icons and their sprite assets.

Run from anywhere: python3 tools/ui/make_weapon_icons.py [content folder]
Each icon is a white side view of the weapon on a transparent ground, 128 x 64
pixels, muzzle to the right, so the strip can tint it black or white. The
files are content/resources/ui/icons/NAME.png and
content/assets/sprites/icons/NAME.json, one per GunIcon of the game data's
catalogue. The output is the same on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pointer_images import write_png  # noqa: E402

WIDTH, HEIGHT = 128, 64
SAMPLES = 4  # per axis, for smooth edges


def box(x0, y0, x1, y1):
    """An axis-aligned box in icon units: x 0..128 right, y 0..64 up."""
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def slanted(x0, y0, x1, y1, lean):
    """A box whose top edge is shifted right by `lean` (grips and stocks)."""
    def inside(x, y):
        if not (y0 <= y <= y1):
            return False
        shift = lean * (y - y0) / (y1 - y0)
        return x0 + shift <= x <= x1 + shift
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 <= math.hypot(x - cx, y - cy) <= r1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
    return inside


RIFLE_BODY = [box(30, 30, 96, 40), box(96, 33, 122, 36), slanted(4, 26, 30, 38, 0),
              slanted(52, 14, 60, 30, -4), box(38, 40, 76, 44)]

ICONS = {
    "m4a1": RIFLE_BODY + [slanted(62, 12, 70, 30, 3), box(42, 44, 46, 48), box(70, 44, 74, 48)],
    "famas": [box(16, 30, 100, 40), box(100, 33, 122, 36), box(24, 40, 96, 45),
              slanted(58, 16, 66, 30, -4), slanted(26, 14, 34, 30, 3), box(2, 28, 16, 40)],
    "glock17": [box(36, 34, 92, 46), slanted(40, 12, 54, 34, -6), box(54, 28, 64, 34),
                box(60, 26, 62, 34)],
    "remington870": [box(34, 32, 124, 38), box(48, 27, 92, 32), slanted(4, 24, 34, 38, 0),
                     slanted(34, 18, 42, 32, -4)],
    "m24": [box(28, 31, 124, 36), box(44, 40, 76, 46), box(52, 36, 56, 40), box(68, 36, 72, 40),
            slanted(4, 22, 44, 36, 0), slanted(44, 20, 50, 31, -4)],
    "knife": [triangle((48, 28), (124, 34), (48, 40)), box(40, 26, 48, 42),
              box(10, 29, 40, 39)],
    "frag": [disc(64, 28, 20), box(58, 46, 70, 54), box(70, 50, 82, 53), ring(82, 46, 3, 6)],
    "m32": [box(30, 28, 104, 40), box(104, 30, 122, 38), disc(62, 34, 14),
            slanted(48, 10, 56, 28, -4), slanted(6, 24, 30, 36, 0)],
}


def render(shapes):
    rows = []
    for py in range(HEIGHT):
        row = bytearray()
        for px in range(WIDTH):
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = HEIGHT - (py + (sy + 0.5) / SAMPLES)
                    covered += any(s(x, y) for s in shapes)
            alpha = 255 * covered // (SAMPLES * SAMPLES)
            row += bytes((255, 255, 255, alpha))
        rows.append(bytes(row))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    images = os.path.join(content, "resources", "ui", "icons")
    sprites = os.path.join(content, "assets", "sprites", "icons")
    os.makedirs(images, exist_ok=True)
    os.makedirs(sprites, exist_ok=True)
    for name, shapes in ICONS.items():
        write_png(os.path.join(images, name + ".png"), WIDTH, HEIGHT, render(shapes))
        with open(os.path.join(sprites, name + ".json"), "w") as f:
            f.write('{"type": "Sprite", "fields": {"texture": "ui/icons/%s.png"}}\n' % name)


if __name__ == "__main__":
    main()
