#!/usr/bin/env python3
"""Draws the HUD's damage arc and the mission stage markers into content/resources/ui.

Run from anywhere: python3 tools/ui/make_marker_images.py [output folder]
damage_arc.png is a curved band with a point, turned by the HUD toward where a
blow came from; it points along +x. stage_open.png (a hollow ring) and
stage_done.png (a bold tick) tell a stage's state by shape, so the
colours the rows tint them with are not needed to read them. The output is the
same on every run, so the images in the repository can be checked against the
script.
"""
import math
import os
import sys

from make_pointer_images import SIZE, render, write_png

WHITE = (255, 255, 255)
RED = (235, 45, 35)


def segment_distance(x, y, x0, y0, x1, y1):
    ex, ey = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey)))
    return math.hypot(x - x0 - t * ex, y - y0 - t * ey)


def arc_distance(x, y):
    """Distance-like value to the arc (negative inside): a band around a far
    centre on -x, 18 degrees either side of +x, with a point on its outer side."""
    cx, inner, outer, spread = -2.4, 2.55, 2.95, math.radians(18)
    r = math.hypot(x - cx, y)
    angle = abs(math.atan2(y, x - cx))
    band = max(inner - r, r - outer, (angle - spread) * r)
    # The point: a triangle from the band's outer edge to the tip at x = 0.95.
    tip, base, half = 0.97, outer + cx - 0.05, 0.38
    point = max(base - x, abs(y) - half * (tip - x) / (tip - base))
    return min(band, point)


def damage_arc(x, y):
    d = arc_distance(x, y)
    if d <= -0.07:
        return "fill"
    if d <= 0:
        return "outline"
    return None


def stage_open(x, y):
    r = math.hypot(x, y)
    if 0.44 <= r <= 0.8:
        return "fill"
    if 0.34 <= r <= 0.9:
        return "outline"
    return None


def stage_done(x, y):
    tick = min(segment_distance(x, y, -0.62, 0.05, -0.2, -0.45),
               segment_distance(x, y, -0.2, -0.45, 0.66, 0.55))
    if tick <= 0.16:
        return "fill"
    if tick <= 0.26:
        return "outline"
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content",
                                                              "resources", "ui")
    os.makedirs(out, exist_ok=True)
    for name, shade, colour in (("damage_arc.png", damage_arc, RED),
                                ("stage_open.png", stage_open, WHITE),
                                ("stage_done.png", stage_done, WHITE)):
        write_png(os.path.join(out, name), SIZE, SIZE, render(shade, colour))


if __name__ == "__main__":
    main()
