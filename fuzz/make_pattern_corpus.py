#!/usr/bin/env python3
"""Writes the seed corpus of the pattern_file fuzz target: small Windows bitmaps of every depth
and layout the header check accepts (1, 4, 8, 16, 24 and 32 bits; uncompressed, run-length
and bit-field; bottom-up and top-down; the 12-, 40- and 124-byte headers).

    fuzz/make_pattern_corpus.py fuzz/corpus/pattern_file
"""
import os
import struct
import sys

W, H = 7, 5  # odd sizes, so that every row is padded


def file_header(total, offset):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, offset)


def info_header(bits, compression=0, height=H, size=40, image_size=0, colors=0, masks=None):
    header = struct.pack("<IiiHHIIiiII", size, W, height, 1, bits, compression, image_size, 2834, 2834, colors, 0)
    if size >= 52 and masks:
        header += struct.pack("<III", *masks[:3])
    if size >= 56 and masks:
        header += struct.pack("<I", masks[3])
    return header + b"\0" * (size - len(header))


def palette(count):
    return b"".join(bytes((i * 255 // max(count - 1, 1), i * 37 % 256, 255 - i * 255 // max(count - 1, 1), 0))
                    for i in range(count))


def rows(bits):
    stride = ((W * bits + 31) // 32) * 4
    out = b""
    for y in range(H):
        row = bytearray(stride)
        for x in range(W):
            value = (x * 3 + y * 5) % (1 << min(bits, 8))
            if bits == 1:
                row[x // 8] |= (value & 1) << (7 - x % 8)
            elif bits == 4:
                row[x // 2] |= (value & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 8:
                row[x] = value
            else:
                n = bits // 8
                for b in range(n):
                    row[x * n + b] = (x * 40 + y * 50 + b * 70) % 256
        out += bytes(row)
    return out


def bitmap(header, table, pixels):
    offset = 14 + len(header) + len(table)
    return file_header(offset + len(pixels), offset) + header + table + pixels


def rle8():
    data = b""
    for y in range(H):
        data += bytes((3, y * 10, 4, y * 10 + 1))  # runs of 3 and 4 pixels
        data += b"\0\0"  # end of line
    return data + b"\0\1"  # end of bitmap


def rle4():
    data = b""
    for y in range(H):
        data += bytes((W, 0x12 + y))
        data += b"\0\0"
    return data + b"\0\1"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/pattern_file"
    os.makedirs(out, exist_ok=True)
    files = {
        "bits1.bmp": bitmap(info_header(1, colors=2), palette(2), rows(1)),
        "bits4.bmp": bitmap(info_header(4, colors=16), palette(16), rows(4)),
        "bits8.bmp": bitmap(info_header(8, colors=256), palette(256), rows(8)),
        "bits8_gray_top_down.bmp": bitmap(info_header(8, height=-H),
                                          b"".join(bytes((i, i, i, 0)) for i in range(256)), rows(8)),
        "bits8_core_header.bmp": bitmap(struct.pack("<IHHHH", 12, W, H, 1, 8),
                                        b"".join(bytes((i, i, i)) for i in range(256)), rows(8)),
        "bits16.bmp": bitmap(info_header(16), b"", rows(16)),
        "bits16_565.bmp": bitmap(info_header(16, compression=3), struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                                 rows(16)),
        "bits24.bmp": bitmap(info_header(24), b"", rows(24)),
        "bits24_top_down.bmp": bitmap(info_header(24, height=-H), b"", rows(24)),
        "bits32.bmp": bitmap(info_header(32), b"", rows(32)),
        "bits32_alpha_v5.bmp": bitmap(info_header(32, compression=3, size=124,
                                                  masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
                                      b"", rows(32)),
        "rle8.bmp": bitmap(info_header(8, compression=1, image_size=len(rle8()), colors=256), palette(256), rle8()),
        "rle4.bmp": bitmap(info_header(4, compression=2, image_size=len(rle4()), colors=16), palette(16), rle4()),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
