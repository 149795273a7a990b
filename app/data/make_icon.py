#!/usr/bin/env python3
"""Draws the Plexo Vora icon: two ropes crossing between four pins on a
rounded lavender tile. Writes plexo-vora.svg and plexo-vora-256.png next to
this script (the PNG is rasterised here, with 4x4 supersampling, so no image
library is needed)."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
S = 256
BG = (0x8C, 0x6B, 0xF0)
TILE_R = 56
ROPES = [  # (colour, control points of a quadratic Bézier in 0..256)
    ((0xF2, 0x4D, 0x59), [(60, 70), (128, 250), (196, 186)]),
    ((0x40, 0x9A, 0xFA), [(60, 186), (128, 10), (196, 70)]),
]
PINS = [((60, 70), (0xF2, 0x4D, 0x59)), ((196, 186), (0xF2, 0x4D, 0x59)),
        ((60, 186), (0x40, 0x9A, 0xFA)), ((196, 70), (0x40, 0x9A, 0xFA))]
ROPE_W = 17
PIN_R = 24


def bez(p, t):
    (x0, y0), (x1, y1), (x2, y2) = p
    u = 1 - t
    return (u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2)


def rope_samples(p, n=80):
    return [bez(p, i / n) for i in range(n + 1)]


SAMPLES = [(c, rope_samples(p)) for c, p in ROPES]


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def inside_tile(x, y):
    qx = max(abs(x - S / 2) - (S / 2 - TILE_R), 0)
    qy = max(abs(y - S / 2) - (S / 2 - TILE_R), 0)
    return math.hypot(qx, qy) <= TILE_R


def shade(x, y):
    if not inside_tile(x, y):
        return (0, 0, 0, 0)
    col = list(BG)
    # The second rope lies over the first: draw in order.
    for c, pts in SAMPLES:
        d = min(seg_dist(x, y, pts[i], pts[i + 1]) for i in range(len(pts) - 1))
        if d <= ROPE_W / 2 + 3:
            col = [v * 0.75 for v in col] if d > ROPE_W / 2 else col
        if d <= ROPE_W / 2:
            lit = 1.0 - 0.35 * (d / (ROPE_W / 2)) ** 2
            col = [min(255, v * lit) for v in c]
    for (cx, cy), c in PINS:
        d = math.hypot(x - cx, y - cy)
        if d <= PIN_R:
            hl = max(0.0, 1 - math.hypot(x - cx + 8, y - cy + 8) / 14)
            col = [min(255, v * 0.95 + 255 * 0.6 * hl) for v in c]
        elif d <= PIN_R + 3:
            col = [255, 255, 255]
    return (*col, 255)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = []
    n = 3
    for y in range(S):
        row = []
        for x in range(S):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = shade(x + (sx + 0.5) / n, y + (sy + 0.5) / n)
                    acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
            a = acc[3] / (n * n)
            if acc[3] > 0:
                row += [int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(a)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    with open(os.path.join(HERE, "plexo-vora-256.png"), "wb") as f:
        f.write(png(S, S, rows))

    def hexc(c):
        return "#%02x%02x%02x" % tuple(int(v) for v in c)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{S}" height="{S}" viewBox="0 0 {S} {S}">',
             f'<rect x="0" y="0" width="{S}" height="{S}" rx="{TILE_R}" fill="{hexc(BG)}"/>']
    for c, p in ROPES:
        (x0, y0), (x1, y1), (x2, y2) = p
        d = f"M{x0},{y0} Q{x1},{y1} {x2},{y2}"
        parts.append(f'<path d="{d}" fill="none" stroke="#000" stroke-opacity="0.25" stroke-width="{ROPE_W + 6}" stroke-linecap="round"/>')
        parts.append(f'<path d="{d}" fill="none" stroke="{hexc(c)}" stroke-width="{ROPE_W}" stroke-linecap="round"/>')
    for (cx, cy), c in PINS:
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="{PIN_R + 3}" fill="#fff"/>')
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="{PIN_R}" fill="{hexc(c)}"/>')
        parts.append(f'<circle cx="{cx - 8}" cy="{cy - 8}" r="7" fill="#fff" fill-opacity="0.55"/>')
    parts.append("</svg>\n")
    with open(os.path.join(HERE, "plexo-vora.svg"), "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
