#!/usr/bin/env python3
"""Synthesises the game's placeholder sounds into content/audio as small WAV files.

Run from anywhere: python3 tools/sounds/make_sounds.py [output folder]
The same script always writes the same files (fixed seeds), so the sounds in
the repository can be checked against it.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(n, attack, decay):
    """Exponential decay after a short linear attack; times in seconds."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            out.append(math.exp(-(i - a) / (decay * RATE)))
    return out


def noise(n, rng, smooth=0.0):
    """White noise; `smooth` in [0, 1) low-passes it (darker sounds)."""
    out, last = [], 0.0
    for _ in range(n):
        v = rng.uniform(-1, 1)
        last = last * smooth + v * (1 - smooth)
        out.append(last)
    return out


def tone(n, freq, sweep=0.0):
    out, phase = [], 0.0
    for i in range(n):
        f = freq * (1 + sweep * i / max(n, 1))
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase))
    return out


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = [0.0] * n
    for p, gain in parts:
        for i, v in enumerate(p):
            out[i] += v * gain
    return out


def shape(samples, env):
    return [s * e for s, e in zip(samples, env)]


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def gunshot(seed, length, body_freq, decay, smooth, crack=0.6):
    rng = random.Random(seed)
    n = int(length * RATE)
    body = shape(noise(n, rng, smooth), envelope(n, 0.001, decay))
    thump = shape(tone(n, body_freq, -0.5), envelope(n, 0.002, decay * 0.6))
    snap = shape(noise(n, rng, 0.0), envelope(n, 0.0005, 0.008))
    return mix((body, 0.7), (thump, 0.5), (snap, crack))


def click(seed, length=0.05, freq=2400, decay=0.006):
    rng = random.Random(seed)
    n = int(length * RATE)
    return mix((shape(noise(n, rng, 0.2), envelope(n, 0.0003, decay)), 0.6),
               (shape(tone(n, freq), envelope(n, 0.0003, decay)), 0.4))


def mechanical(seed, clicks, gap, freq):
    out = []
    for k in range(clicks):
        out += click(seed + k, 0.04, freq * (1 + 0.15 * k))
        out += silence(gap)
    return out


def impact(seed, smooth, ring_freq=0.0, decay=0.05, length=0.18):
    rng = random.Random(seed)
    n = int(length * RATE)
    hit = shape(noise(n, rng, smooth), envelope(n, 0.0005, decay))
    parts = [(hit, 0.8)]
    if ring_freq:
        parts.append((shape(tone(n, ring_freq), envelope(n, 0.0005, decay * 2)), 0.35))
    return mix(*parts)


def footstep(seed):
    rng = random.Random(seed)
    n = int(0.14 * RATE)
    heel = shape(noise(n, rng, 0.85), envelope(n, 0.002, 0.025))
    return mix((heel, 0.9), (shape(tone(n, 90), envelope(n, 0.002, 0.03)), 0.3))


def splash(seed):
    rng = random.Random(seed)
    n = int(0.3 * RATE)
    return shape(noise(n, rng, 0.5), envelope(n, 0.01, 0.08))


def explosion(seed, length=1.6):
    rng = random.Random(seed)
    n = int(length * RATE)
    # A sharp front, then a long low rumble that carries the weight.
    front = shape(noise(n, rng, 0.3), envelope(n, 0.001, 0.05))
    rumble = shape(noise(n, rng, 0.97), envelope(n, 0.004, 0.45))
    boom = shape(tone(n, 55, -0.6), envelope(n, 0.003, 0.3))
    return mix((front, 0.5), (rumble, 0.9), (boom, 0.6))


SOUNDS = {
    # Weapons: shot, and the mechanics around it.
    "ar_shot": lambda: gunshot(11, 0.35, 140, 0.06, 0.55),
    "pistol_shot": lambda: gunshot(12, 0.25, 220, 0.04, 0.45),
    "burst_shot": lambda: gunshot(13, 0.3, 170, 0.05, 0.5),
    "shotgun_shot": lambda: gunshot(14, 0.55, 90, 0.11, 0.7, crack=0.8),
    "sniper_shot": lambda: gunshot(15, 0.7, 70, 0.15, 0.65, crack=0.9),
    "dry_fire": lambda: click(21, 0.06, 3200, 0.004),
    "take": lambda: mechanical(22, 2, 0.05, 900),
    "reload_mag_out": lambda: mechanical(23, 1, 0.02, 700),
    "reload_mag_in": lambda: mechanical(24, 2, 0.03, 1100),
    "reload_charge": lambda: mechanical(25, 2, 0.06, 1500),
    "shotgun_shell": lambda: mechanical(26, 1, 0.03, 600),
    "shotgun_pump": lambda: mechanical(27, 2, 0.09, 500),
    "sniper_bolt": lambda: mechanical(28, 3, 0.07, 800),
    "switch_fire": lambda: click(29, 0.04, 2000, 0.005),
    # Impacts by surface.
    "impact_concrete": lambda: impact(31, 0.3),
    "impact_metal": lambda: impact(32, 0.1, ring_freq=1800, decay=0.08, length=0.3),
    "impact_wood": lambda: impact(33, 0.6, ring_freq=320, decay=0.04),
    "impact_dirt": lambda: impact(34, 0.9, decay=0.05),
    "impact_water": lambda: splash(35),
    "impact_flesh": lambda: impact(36, 0.8, decay=0.03),
    # Footsteps.
    "footstep_1": lambda: footstep(41),
    "footstep_2": lambda: footstep(42),
    "footstep_3": lambda: footstep(43),
    "footstep_4": lambda: footstep(44),
    # Blasts.
    "explosion": lambda: explosion(51),
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.9 / peak
    frames = b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "audio")
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        write_wav(os.path.join(out, name + ".wav"), make())
    print("wrote %d sounds to %s" % (len(SOUNDS), os.path.normpath(out)))


if __name__ == "__main__":
    main()
