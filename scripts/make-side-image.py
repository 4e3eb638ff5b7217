#!/usr/bin/env python3
"""Writes res/side.bmp, the picture of the setup window's image panel: a
92 x 362 bottom-up 24-bit BMP. Pure arithmetic, no randomness, so the same
bytes come out on every run (the build embeds the committed file; run this
only to change the picture).

Usage: make-side-image.py [OUTPUT]   (default: res/side.bmp beside this script's repo)
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 92, 362

# Vertical gradient stops (y fraction, (r, g, b)): night blue to the maroon of the licence frame.
STOPS = [(0.0, (12, 22, 58)), (0.55, (36, 52, 112)), (1.0, (112, 18, 30))]


def lerp(a, b, t):
    return a + (b - a) * t


def gradient(y):
    f = y / (HEIGHT - 1)
    for (f0, c0), (f1, c1) in zip(STOPS, STOPS[1:]):
        if f <= f1:
            t = (f - f0) / (f1 - f0)
            return [lerp(c0[i], c1[i], t) for i in range(3)]
    return list(STOPS[-1][1])


def lattice(x, y):
    """Strength 0..1 of a diamond tiling's edges at a pixel (anti-aliased by distance)."""
    cell = 23.0
    u = (x + y * 0.5) / cell
    v = (x - y * 0.5) / cell
    du = abs(u - round(u)) * cell
    dv = abs(v - round(v)) * cell
    d = min(du, dv)
    return max(0.0, 1.0 - d / 1.2)


def ring(x, y, cx, cy, radius, width):
    """Strength 0..1 of a circle outline (the library's "O")."""
    d = abs(math.hypot(x - cx, y - cy) - radius)
    return max(0.0, min(1.0, (width - d) / 1.0 + 0.5)) if d < width + 1 else 0.0


def pixel(x, y):
    r, g, b = gradient(y)
    # Lattice fades out towards the bottom so the lower part stays calm.
    fade = 0.55 * (1.0 - y / HEIGHT) + 0.1
    line = lattice(x, y) * fade
    r, g, b = (lerp(c, 255.0, line * 0.35) for c in (r, g, b))
    # Two rings near the top: a large one and a small one inside it, off-centre.
    o = max(ring(x, y, 46, 62, 27, 3.0), ring(x, y, 52, 58, 10, 1.6))
    r, g, b = (lerp(c, w, o) for c, w in zip((r, g, b), (236, 224, 200)))
    # Soft vignette at the left and right edges.
    edge = min(x, WIDTH - 1 - x) / 10.0
    shade = 0.75 + 0.25 * min(1.0, edge)
    return tuple(max(0, min(255, int(round(c * shade)))) for c in (r, g, b))


def bmp_bytes():
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 4724, 4724, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "side.bmp")
    with open(out, "wb") as f:
        f.write(bmp_bytes())


if __name__ == "__main__":
    main()
