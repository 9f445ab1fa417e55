#!/usr/bin/env python3
"""Draws the enemy health bar's two pictures and their sprite assets.

Run from anywhere: python3 tools/ui/make_health_bar_images.py [content folder]
The bar gives its frame's colour to both of its images (to fade them out
together), so each image carries its own colour in its picture: a dark,
slightly see-through frame and a red filling. The files are
content/resources/ui/health_frame.png, content/resources/ui/health_fill.png,
content/assets/sprites/HealthBarFrame.json and HealthBarFill.json. The output
is the same on every run.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pointer_images import write_png  # noqa: E402

SIZE = 8
PICTURES = {
    "health_frame": ("HealthBarFrame", (26, 26, 26, 204)),
    "health_fill": ("HealthBarFill", (204, 26, 26, 255)),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    for picture, (sprite, rgba) in PICTURES.items():
        rows = [bytes(rgba) * SIZE for _ in range(SIZE)]
        write_png(os.path.join(content, "resources", "ui", picture + ".png"), SIZE, SIZE, rows)
        asset = {"type": "Sprite", "fields": {"texture": "ui/" + picture + ".png"}}
        with open(os.path.join(content, "assets", "sprites", sprite + ".json"), "w") as f:
            json.dump(asset, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
