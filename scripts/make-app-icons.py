#!/usr/bin/env python3
"""Draws the application icon (a rounded dark tile with an ON AIR red ring and a play triangle)
at every size the program loads, as RGBA PNG files. Run from the repository root."""
import struct
import zlib

SIZES = [16, 32, 48, 64, 128, 256]
OUT = "assets/icons/orvane/windows/png/Orvane_{0}x{0}.png"
SS = 4  # supersampling per axis


def coverage(x, y):
    """Colour of the design at (x, y) in the unit square, or None outside the tile."""
    r = 0.18
    cx, cy = min(max(x, r), 1 - r), min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    dx, dy = x - 0.5, y - 0.5
    d = (dx * dx + dy * dy) ** 0.5
    # play triangle
    if 0.40 <= x <= 0.68 and abs(y - 0.5) <= (0.68 - x) * 0.58:
        return (245, 245, 247)
    if 0.30 <= d <= 0.36:
        return (226, 52, 52)
    return (34, 36, 41)


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = coverage((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255
            n = SS * SS
            a = acc[3] // n
            if a:
                covered = acc[3] // 255
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, a])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for s in SIZES:
    with open(OUT.format(s), "wb") as f:
        f.write(render(s))
