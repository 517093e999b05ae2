#!/usr/bin/env python3
"""Draws the launcher's icon (a box with a down arrow) into launcher.ico: 32x32 and 16x16, 32-bit."""
import struct
import sys


def pixel(x, y, size):
    s = size / 32.0
    # A blue box with a white arrow pointing down into it; transparent elsewhere.
    inside_box = 4 * s <= x < 28 * s and 12 * s <= y < 29 * s
    shaft = 13 * s <= x < 19 * s and 2 * s <= y < 16 * s
    head = 16 * s <= y < 24 * s and abs(x - 16 * s + 0.5) < (24 * s - y)
    if shaft or head:
        return (255, 255, 255, 255)
    if inside_box:
        edge = x < 5 * s or x >= 27 * s or y >= 28 * s or y < 13 * s
        return (20, 60, 140, 255) if edge else (40, 110, 210, 255)
    return (0, 0, 0, 0)


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):  # bottom-up
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows.append(struct.pack("BBBB", b, g, r, a))
    mask_row = b"\0" * (((size + 31) // 32) * 4)
    return header + b"".join(rows) + mask_row * size


def main(path):
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "launcher.ico")
