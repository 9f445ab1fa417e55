#!/usr/bin/env python3
"""Draws the on-screen touch controls' buttons and their sprite assets.

Run from anywhere: python3 tools/ui/make_touch_icons.py [content folder]
Each button is a round pad, 128 x 128 pixels: a dark see-through disc in a
light ring with a white symbol on it (fire, aim, reload, jump, crouch, the
previous and next weapon), so it reads over sand and sky alike; the joystick
gets a ring with four direction marks and a knob. The files are
content/resources/ui/touch/NAME.png and content/assets/sprites/touch/NAME.json.
The output is the same on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pointer_images import write_png  # noqa: E402
from make_weapon_icons import box, disc, ring, triangle  # noqa: E402

SIZE = 128
SAMPLES = 4  # per axis, for smooth edges
PAD = (20, 24, 28, 120)
RIM = (235, 238, 240, 230)
SYMBOL = (255, 255, 255, 255)


def arc(r0, r1, start, end):
    """Part of a ring between two angles in degrees, counter-clockwise from +x."""
    def inside(x, y):
        if not r0 <= math.hypot(x, y) <= r1:
            return False
        a = math.degrees(math.atan2(y, x)) % 360
        return start <= a <= end
    return inside


def at_angle(deg, r):
    return r * math.cos(math.radians(deg)), r * math.sin(math.radians(deg))


def bullet(cx, w, y0, y1, nose):
    """A cartridge standing up: body, rim, round nose of height `nose`."""
    def tip(x, y):
        return y >= y1 and ((x - cx) / w) ** 2 + ((y - y1) / nose) ** 2 <= 1
    return [box(cx - w, y0, cx + w, y1), box(cx - w * 1.2, y0 - 0.08, cx + w * 1.2, y0), tip]


def reload_arrow():
    """A ring of an arrow turning clockwise, its head at the top right."""
    return [arc(0.32, 0.5, 80, 350),
            triangle(at_angle(80, 0.22), at_angle(80, 0.6), at_angle(48, 0.41))]


# Symbols in [-1, 1]^2, y up; the pad's ring lies at radius 0.84 to 0.96.
SYMBOLS = {
    "fire": bullet(-0.26, 0.1, -0.45, 0.2, 0.25) + bullet(0, 0.1, -0.45, 0.3, 0.25) +
    bullet(0.26, 0.1, -0.45, 0.2, 0.25),
    "aim": [ring(0, 0, 0.36, 0.46), disc(0, 0, 0.08), box(-0.62, -0.04, -0.18, 0.04),
            box(0.18, -0.04, 0.62, 0.04), box(-0.04, -0.62, 0.04, -0.18),
            box(-0.04, 0.18, 0.04, 0.62)],
    "reload": reload_arrow(),
    "jump": [triangle((-0.42, 0.02), (0.42, 0.02), (0, 0.52)), box(-0.13, -0.3, 0.13, 0.03),
             box(-0.5, -0.56, 0.5, -0.44)],
    "crouch": [triangle((-0.42, 0.12), (0.42, 0.12), (0, -0.32)), box(-0.13, 0.11, 0.13, 0.52),
               box(-0.5, -0.56, 0.5, -0.44)],
    "weapon_previous": [triangle((0.22, 0.46), (0.22, -0.46), (-0.4, 0))],
    "weapon_next": [triangle((-0.22, 0.46), (-0.22, -0.46), (0.4, 0))],
}


def pad(shapes):
    def shade(x, y):
        r = math.hypot(x, y)
        if r > 0.96:
            return None
        if any(s(x, y) for s in shapes):
            return SYMBOL
        return RIM if r >= 0.84 else PAD
    return shade


def joystick(x, y):
    r = math.hypot(x, y)
    if r > 0.97:
        return None
    if r >= 0.9:
        return RIM
    for deg in (0, 90, 180, 270):
        tip, left, right = (at_angle(deg, 0.84), at_angle(deg + 12, 0.62),
                            at_angle(deg - 12, 0.62))
        if triangle(tip, left, right)(x, y):
            return SYMBOL
    return PAD


def knob(x, y):
    r = math.hypot(x, y)
    if r > 0.96:
        return None
    return RIM if r >= 0.8 else (200, 204, 208, 200)


def render(shade):
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    c = shade(x, y)
                    if c:
                        for i in range(3):
                            total[i] += c[i] * c[3]
                        total[3] += c[3]
            n = SAMPLES * SAMPLES
            alpha = total[3] // n
            colour = [total[i] // total[3] if total[3] else 0 for i in range(3)]
            row += bytes(colour + [alpha])
        rows.append(bytes(row))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    images = os.path.join(content, "resources", "ui", "touch")
    sprites = os.path.join(content, "assets", "sprites", "touch")
    os.makedirs(images, exist_ok=True)
    os.makedirs(sprites, exist_ok=True)
    looks = {name: pad(shapes) for name, shapes in SYMBOLS.items()}
    looks["joystick"] = joystick
    looks["joystick_knob"] = knob
    for name, shade in looks.items():
        write_png(os.path.join(images, name + ".png"), SIZE, SIZE, render(shade))
        with open(os.path.join(sprites, name + ".json"), "w") as f:
            f.write('{"type": "Sprite", "fields": {"texture": "ui/touch/%s.png"}}\n' % name)


if __name__ == "__main__":
    main()
