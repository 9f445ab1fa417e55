#!/usr/bin/env python3
"""Writes a .glb twin of each .gltf in a folder whose first buffer is a base64
data URI, so the fuzzer starts from binary files too."""
import base64
import json
import pathlib
import struct
import sys


def chunk(kind, data, pad):
    data += pad * (-len(data) % 4)
    return struct.pack("<I4s", len(data), kind) + data


def main(folder):
    for path in sorted(pathlib.Path(folder).glob("*.gltf")):
        doc = json.loads(path.read_text(encoding="utf-8"))
        buffers = doc.get("buffers", [])
        if not buffers or not buffers[0].get("uri", "").startswith("data:"):
            continue
        payload = base64.b64decode(buffers[0].pop("uri").split(",", 1)[1])
        body = chunk(b"JSON", json.dumps(doc).encode(), b" ") + chunk(b"BIN\0", payload, b"\0")
        out = path.with_suffix(".glb")
        out.write_bytes(struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body)


if __name__ == "__main__":
    main(sys.argv[1])
