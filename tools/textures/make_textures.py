#!/usr/bin/env python3
"""Draws the level surfaces' tiling textures into content/resources/textures.

Run from anywhere: python3 tools/textures/make_textures.py [output folder]
Each image covers one metre of a surface and wraps seamlessly: every noise
lattice and pattern period divides the image size. Contrast stays low so the
scene's lighting and shadows still carry the shapes; neutral images (concrete,
rock, container metal, dark metal) take their colour from the mesh renderer
that names them, the others bring their own. The output is the same on every
run, so the images in the repository can be checked against the script.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from make_pointer_images import write_png  # noqa: E402

SIZE = 128


def hash01(x, y, seed):
    """A repeatable value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(0x1000000)


def smooth(t):
    return t * t * (3 - 2 * t)


def value_noise(u, v, period_x, period_y, seed):
    """Smooth noise in [0, 1) over a lattice of period_x by period_y cells per image."""
    x, y = u * period_x, v * period_y
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = smooth(x - x0), smooth(y - y0)

    def at(i, j):
        return hash01(i % period_x, j % period_y, seed)

    top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx
    bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx
    return top + (bottom - top) * fy


def fbm(u, v, period, octaves, seed, stretch=(1, 1)):
    """Octaves of value noise around 0.5; stretch multiplies the periods per axis."""
    total, weight, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        p = period << o
        total += weight * value_noise(u, v, p * stretch[0], p * stretch[1], seed + o * 101)
        norm += weight
        weight *= 0.5
    return total / norm


def clamp(c):
    return max(0, min(255, int(round(c * 255))))


def image(shade):
    """shade(u, v, px, py) -> (r, g, b) in [0, 1] for a pixel's centre."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        v = (py + 0.5) / SIZE
        for px in range(SIZE):
            u = (px + 0.5) / SIZE
            r, g, b = shade(u, v, px, py)
            row += bytes((clamp(r), clamp(g), clamp(b), 255))
        rows.append(bytes(row))
    return rows


def tint(colour, k):
    return tuple(c * k for c in colour)


def wrap_distance(a, b):
    """Distance between two positions in [0, 1) on a circle of length 1."""
    d = abs(a - b) % 1.0
    return min(d, 1.0 - d)


def sand(u, v, px, py):
    k = 0.92 + 0.12 * (fbm(u, v, 4, 3, 11) - 0.5) + 0.08 * (hash01(px, py, 12) - 0.5)
    # Scattered pebbles, one chance per 8 px cell.
    cx, cy = px // 8, py // 8
    if hash01(cx, cy, 13) < 0.18:
        ox = 2 + hash01(cx, cy, 14) * 4
        oy = 2 + hash01(cx, cy, 15) * 4
        if math.hypot(px % 8 + 0.5 - ox, py % 8 + 0.5 - oy) < 1.3:
            k *= 0.84
    return tint((0.80, 0.70, 0.53), k)


def earth(u, v, px, py):
    grass = 0.75 * smooth(max(0.0, min(1.0, (fbm(u, v, 4, 4, 21) - 0.45) * 3)))
    # Single blades in the soil and bare specks in the grass.
    speck = hash01(px, py, 24)
    if speck < 0.08:
        grass = min(1.0, grass + 0.6)
    elif speck > 0.95:
        grass *= 0.4
    soil = (0.47, 0.37, 0.26)
    green = (0.38, 0.45, 0.23)
    base = tuple(s + (g - s) * grass for s, g in zip(soil, green))
    k = 0.94 + 0.10 * (fbm(u, v, 8, 2, 22) - 0.5) + 0.10 * (hash01(px, py, 23) - 0.5)
    return tint(base, k)


def concrete(u, v, px, py):
    k = 0.86 + 0.08 * (fbm(u, v, 4, 3, 31) - 0.5) + 0.06 * (hash01(px, py, 32) - 0.5)
    # A formwork seam along the image's edges and four tie holes inside.
    if px < 2 or py < 2:
        k *= 0.8
    for hx, hy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
        if math.hypot(wrap_distance(u, hx), wrap_distance(v, hy)) * SIZE < 2.2:
            k *= 0.82
    return (k, k, k * 0.98)


def rock(u, v, px, py):
    k = 0.84 + 0.2 * (fbm(u, v, 2, 4, 41) - 0.5) + 0.06 * (hash01(px, py, 42) - 0.5)
    # Cracks along a ridge of a second noise field.
    ridge = abs(fbm(u, v, 4, 3, 43) - 0.5)
    if ridge < 0.006:
        k *= 0.88
    return (k, k * 0.99, k * 0.97)


def container(u, v, px, py):
    # Five trapezoid ribs per metre, their flanks shaded as if lit from the left.
    phase = (u * 5) % 1.0
    if phase < 0.1:
        shade = 1.08
    elif phase < 0.5:
        shade = 1.0
    elif phase < 0.6:
        shade = 0.86
    else:
        shade = 0.93
    k = shade * (0.9 + 0.06 * (fbm(u, v, 4, 3, 51) - 0.5) + 0.04 * (hash01(px, py, 52) - 0.5))
    return (k, k, k)


def planks(u, v, px, py):
    # Four boards per metre, each with its own shade and an end joint.
    board = py // 32
    k = 0.9 + 0.12 * (hash01(board, 0, 61) - 0.5)
    grain = fbm(u, v, 2, 3, 62 + board, stretch=(1, 8))
    k *= 0.92 + 0.16 * (grain - 0.5)
    k *= 0.97 + 0.06 * (hash01(px, py, 63) - 0.5)
    joint = hash01(board, 1, 64)
    if py % 32 < 2 or wrap_distance(u, joint) * SIZE < 1.0:
        k *= 0.55
    return tint((0.66, 0.48, 0.30), k)


def sandbag(u, v, px, py):
    # Rows of bags laid like bricks, each bulging between its seams.
    row = py // 32
    x = (px + 32 * (row % 2) + 12 * row) % SIZE
    bx, by = (x % 64 + 0.5) / 64.0, (py % 32 + 0.5) / 32.0
    bulge = math.sin(math.pi * bx) * math.sin(math.pi * by)
    k = 0.6 + 0.4 * bulge ** 0.35
    weave = 0.02 if (px + py) % 2 else -0.02
    k *= 0.96 + weave + 0.08 * (fbm(u, v, 4, 2, 71) - 0.5)
    return tint((0.74, 0.68, 0.52), k)


def metal(u, v, px, py):
    # Brushed steel: noise stretched along the plate, a seam and rivets at its edge.
    k = 0.88 + 0.08 * (fbm(u, v, 1, 3, 81, stretch=(2, 16)) - 0.5)
    k += 0.04 * (hash01(px, py, 82) - 0.5)
    if py < 2:
        k *= 0.78
    for rx in (0.125, 0.375, 0.625, 0.875):
        d = math.hypot(wrap_distance(u, rx), wrap_distance(v, 6.0 / SIZE)) * SIZE
        if d < 2.0:
            k *= 1.12 if wrap_distance(v, 5.0 / SIZE) * SIZE < 1.0 else 0.9
    return (k, k, k * 1.02)


def hazard(u, v, px, py):
    # Diagonal stripes, four pairs across the image so they meet at every edge.
    on = ((px + py) // 16) % 2 == 0
    base = (0.86, 0.66, 0.12) if on else (0.12, 0.11, 0.10)
    k = 0.94 + 0.10 * (fbm(u, v, 4, 2, 91) - 0.5)
    return tint(base, k)


def target(u, v, px, py):
    # Dark plate with a red and amber warning band through the middle of each metre.
    r, g, b = metal(u, v, px, py)
    if 44 <= py < 84:
        if py < 48 or py >= 80:
            base = (0.90, 0.58, 0.10)
        else:
            base = (0.72, 0.12, 0.08) if ((px + py) // 16) % 2 == 0 else (0.90, 0.58, 0.10)
        k = 0.95 + 0.08 * (fbm(u, v, 4, 2, 92) - 0.5)
        return tint(base, k)
    return (r * 0.32, g * 0.32, b * 0.34)


TEXTURES = (
    ("sand.png", sand),
    ("earth.png", earth),
    ("concrete.png", concrete),
    ("rock.png", rock),
    ("container.png", container),
    ("planks.png", planks),
    ("sandbags.png", sandbag),
    ("metal.png", metal),
    ("hazard.png", hazard),
    ("target.png", target),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content",
                                                              "resources", "textures")
    os.makedirs(out, exist_ok=True)
    for name, shade in TEXTURES:
        write_png(os.path.join(out, name), SIZE, SIZE, image(shade))


if __name__ == "__main__":
    main()
