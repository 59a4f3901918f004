#!/usr/bin/env python3
"""Independent reference for the curve arithmetic, used to make the fixtures.

Run from this folder: python3 make_fixtures.py. It rewrites the .grd files below.
The slope is divided in double precision and rounded to IEEE binary32 with struct,
then f * s is formed in double precision and truncated toward zero.
"""
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def table_for(key_levels, start=None):
    """key_levels: (x, output level) pairs in order. Returns the 256 output levels."""
    ys = list(start) if start is not None else [0] * 256  # y values, y = 255 - output
    pts = [(x, 255 - lvl) for x, lvl in key_levels]
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        if not (0 <= ax <= 255 and 0 <= bx <= 255 and bx > ax):
            continue
        s = f32((by - ay) / (bx - ax))
        for f in range(bx - ax + 1):
            ys[ax + f] = ay + math.trunc(f * s)
    return [255 - y for y in ys]


def write(name, levels, key_levels):
    lines = [str(v) for v in levels] + ["# key points"] + ["%d,%d" % kp for kp in key_levels]
    with open(name, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


identity_start = [255 - i for i in range(256)]  # y of the identity after Reset

IDENTITY = [(0, 0), (255, 255)]
FIVE = [(0, 10), (40, 90), (100, 100), (180, 230), (255, 240)]
STEEP = [(0, 0), (252, 1), (255, 255)]

if __name__ == "__main__":
    write("identity.grd", table_for(IDENTITY, identity_start), IDENTITY)
    write("five_points.grd", table_for(FIVE, identity_start), FIVE)
    write("steep_end.grd", table_for(STEEP, identity_start), STEEP)
    # The 256 table values of five_points.grd alone, with LF line ends only.
    with open("tables_only_lf.grd", "wb") as out:
        out.write("".join("%d\n" % v for v in table_for(FIVE, identity_start)).encode("ascii"))
