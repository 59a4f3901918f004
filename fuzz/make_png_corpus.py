#!/usr/bin/env python3
"""Writes the seed corpus of the png_picture fuzz target: small PNG files of every colour type and
depth the reader meets (gray 1 to 16 bits, gray with alpha, RGB and RGBA whose pixels are gray,
a palette with transparency, interlaced), each a few pixels large.

    fuzz/make_png_corpus.py fuzz/corpus/png_picture
"""
import os
import struct
import sys
import zlib

W, H = 5, 3


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(colour, depth, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", W, H, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def packed(values, depth):
    """One row of samples of depth bits, packed as PNG packs them."""
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return bytes(values)
    bits = "".join(format(v, "0%db" % depth) for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def grays(depth):
    top = (1 << depth) - 1
    return [[(x * 7 + y * 3) * top // 40 % (top + 1) for x in range(W)] for y in range(H)]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    for depth in (1, 2, 4, 8, 16):
        files["gray%d.png" % depth] = png(0, depth, [packed(r, depth) for r in grays(depth)])
    files["gray16_interlaced.png"] = png(0, 16, [packed(r, 16) for r in grays(16)], interlace=1)
    files["gray_alpha8.png"] = png(4, 8, [bytes(sum(([v, 255] for v in r), [])) for r in grays(8)])
    files["rgb8_gray.png"] = png(2, 8, [bytes(sum(([v, v, v] for v in r), [])) for r in grays(8)])
    files["rgba16_gray.png"] = png(6, 16, [packed(sum(([v, v, v, 65535] for v in r), []), 16) for r in grays(16)])
    files["rgb8_colour.png"] = png(2, 8, [bytes(sum(([v, 255 - v, v] for v in r), [])) for r in grays(8)])
    plte = chunk(b"PLTE", bytes([0, 0, 0, 128, 128, 128, 255, 255, 255]))
    trns = chunk(b"tRNS", bytes([255, 255, 0]))
    files["palette_transparent.png"] = png(3, 2, [packed([x % 3 for x in range(W)], 2) for _ in range(H)],
                                           extra=plte + trns)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/png_picture")
