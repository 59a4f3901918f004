#!/usr/bin/env python3
"""Writes the calibration fixtures: for each printer a measurement file (NAME.meas) and the
expected results (NAME.expected), computed here in double precision by plain Python,
separately from the C++ code:

- the display function's inverse by bisection on the luminance formula,
- repeated levels averaged, rises of density pooled by repeated merging of the first
  rising pair of blocks (weighted means),
- the response by shape-preserving cubic Hermite interpolation (Fritsch-Butland slopes),
- the table by trying every output level for every input level.

Run: python3 make_fixtures.py (writes into the folder of this script).
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

A, B, C, D, E = -1.3011877, -2.5840191e-2, 8.0242636e-2, -1.0320229e-1, 1.3646699e-1
F, G, H, K, M = 2.8745620e-2, -2.5468404e-2, -3.1978977e-3, 1.2992634e-4, 1.3635334e-3


def gsdf_luminance(j):
    x = math.log(j)
    num = A + C * x + E * x**2 + G * x**3 + M * x**4
    den = 1 + B * x + D * x**2 + F * x**3 + H * x**4 + K * x**5
    return 10 ** (num / den)


def gsdf_jnd(lum):
    lo, hi = 0.5, 1100.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if gsdf_luminance(mid) < lum:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def hardcopy(d, l0, la):
    return la + l0 * 10 ** (-d)


def pool(levels, densities, weights):
    """Knots (level, density) of the non-increasing weighted least-squares fit: one knot per
    pooled block, at the weighted mean of its levels, or at the first (last) level for the
    block that holds it."""
    blocks = [[densities[i] * weights[i], levels[i] * weights[i], weights[i], i, i] for i in range(len(levels))]
    merged = True
    while merged:
        merged = False
        for i in range(len(blocks) - 1):
            if blocks[i][0] / blocks[i][2] < blocks[i + 1][0] / blocks[i + 1][2]:
                s, ls, w, first, last = blocks.pop(i + 1)
                blocks[i][0] += s
                blocks[i][1] += ls
                blocks[i][2] += w
                blocks[i][4] = last
                merged = True
                break
    knots = []
    for s, ls, w, first, last in blocks:
        level = ls / w
        if first == 0:
            level = levels[0]
        if last == len(levels) - 1:
            level = levels[-1]
        knots.append((float(level), s / w))
    return knots


def sign(v):
    return (v > 0) - (v < 0)


def pchip_slopes(x, y):
    n = len(x)
    h = [x[k + 1] - x[k] for k in range(n - 1)]
    dl = [(y[k + 1] - y[k]) / h[k] for k in range(n - 1)]
    if n == 2:
        return [dl[0], dl[0]]
    d = [0.0] * n
    for k in range(1, n - 1):
        if sign(dl[k - 1]) * sign(dl[k]) > 0:
            w1 = 2 * h[k] + h[k - 1]
            w2 = h[k] + 2 * h[k - 1]
            d[k] = (w1 + w2) / (w1 / dl[k - 1] + w2 / dl[k])

    def end(h0, h1, d0, d1):
        s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
        if sign(s) != sign(d0):
            s = 0.0
        elif sign(d0) != sign(d1) and abs(s) > abs(3 * d0):
            s = 3 * d0
        return s

    d[0] = end(h[0], h[1], dl[0], dl[1])
    d[n - 1] = end(h[n - 2], h[n - 3], dl[n - 2], dl[n - 3])
    return d


def pchip_eval(x, y, d, v):
    if v <= x[0]:
        return y[0]
    if v >= x[-1]:
        return y[-1]
    k = max(i for i in range(len(x) - 1) if x[i] <= v)
    h = x[k + 1] - x[k]
    t = (v - x[k]) / h
    # Hermite form written out by powers of t.
    p0 = y[k]
    p1 = h * d[k]
    p2 = 3 * (y[k + 1] - y[k]) - h * (2 * d[k] + d[k + 1])
    p3 = 2 * (y[k] - y[k + 1]) + h * (d[k] + d[k + 1])
    return p0 + t * (p1 + t * (p2 + t * p3))


def calibrate(steps, l0, la, dmin_req=None, dmax_req=None):
    by = {}
    for lv, dens in steps:
        by.setdefault(lv, []).append(dens)
    levels = sorted(by)
    raw = [sum(by[lv]) / len(by[lv]) for lv in levels]
    weights = [len(by[lv]) for lv in levels]
    knots = pool(levels, raw, weights)
    xs = [k[0] for k in knots]
    smooth = [k[1] for k in knots]
    dmax = smooth[0] if dmax_req is None else min(dmax_req, smooth[0])
    dmin = smooth[-1] if dmin_req is None else max(dmin_req, smooth[-1])
    jmin = gsdf_jnd(hardcopy(dmax, l0, la))
    jmax = gsdf_jnd(hardcopy(dmin, l0, la))
    slopes = pchip_slopes(xs, smooth)
    resp = [pchip_eval(xs, smooth, slopes, float(o)) for o in range(256)]
    lum = [hardcopy(dv, l0, la) for dv in resp]
    lo, hi = levels[0], levels[-1]
    table = []
    closest_tie = float("inf")
    for i in range(256):
        tj = jmin + (jmax - jmin) * i / 255
        t = gsdf_luminance(tj)
        best, bestd = None, None
        for o in range(lo, hi + 1):
            dd = abs(lum[o] - t)
            if bestd is None or dd < bestd:
                best, bestd = o, dd
        # How near another output level with a different luminance came: the fixture is only
        # meaningful where the choice is not a near tie.
        for o in range(lo, hi + 1):
            if lum[o] != lum[best]:
                closest_tie = min(closest_tie, (abs(lum[o] - t) - bestd) / t)
        table.append(best)
    devs = []
    for lv, dens in zip(levels, raw):
        tj = jmin + (jmax - jmin) * lv / 255
        before = gsdf_jnd(hardcopy(dens, l0, la)) - tj
        after = gsdf_jnd(lum[table[lv]]) - tj
        devs.append((lv, before, after))
    return dict(dmin=dmin, dmax=dmax, jmin=jmin, jmax=jmax, resp=resp, table=table, devs=devs,
                closest_tie=closest_tie)


def write(name, comment, steps, l0, la, dmin=None, dmax=None, order=None):
    with open(os.path.join(HERE, name + ".meas"), "w", newline="\n") as f:
        f.write("# %s\n" % comment)
        f.write("max 255\n")
        f.write("lum %r\n" % l0)
        f.write("amb %r\n" % la)
        if order is not None:
            f.write("ord %d\n" % order)
        for lv, dens in steps:
            f.write("%d %.4f\n" % (lv, dens))
    # The densities as written (four decimals) are what the C++ side reads.
    steps = [(lv, float("%.4f" % dens)) for lv, dens in steps]
    r = calibrate(steps, l0, la, dmin, dmax)
    assert r["closest_tie"] > 1e-9, (name, r["closest_tie"])
    with open(os.path.join(HERE, name + ".expected"), "w", newline="\n") as f:
        f.write("# expected results for %s.meas, written by make_fixtures.py\n" % name)
        if dmin is not None:
            f.write("request_dmin %r\n" % dmin)
        if dmax is not None:
            f.write("request_dmax %r\n" % dmax)
        for key in ("dmin", "dmax", "jmin", "jmax"):
            f.write("%s %r\n" % (key, r[key]))
        for o, dv in enumerate(r["resp"]):
            f.write("response %d %r\n" % (o, dv))
        for i, o in enumerate(r["table"]):
            f.write("table %d %d\n" % (i, o))
        for lv, before, after in r["devs"]:
            f.write("deviation %d %r %r\n" % (lv, before, after))


STEPS = [0, 13, 26, 51, 77, 102, 128, 153, 179, 204, 230, 242, 255]


def main():
    # Density falls linearly with the level.
    write("linear", "printer whose density falls linearly from 3.00 to 0.15",
          [(v, 3.0 - 2.85 * v / 255) for v in STEPS], 2000.0, 10.0)
    # A strongly curved response: nearly all of the density change in the dark half,
    # measured every 15 levels; the target is narrowed to 2.5 .. 0.2 (within reach).
    levels = list(range(0, 256, 15))
    write("curved", "strongly curved printer, measured every 15 levels",
          [(v, 0.12 + 3.1 * (1 - v / 255) ** 2.6) for v in levels], 2500.0, 5.0, dmin=0.2, dmax=2.5)
    # Noisy measurement: two rises of density and a level measured twice; Dmax asked beyond
    # what the printer reaches.
    rnd = random.Random(15)
    steps = [(v, 2.9 - 2.7 * (v / 255) ** 0.8 + rnd.uniform(-0.02, 0.02)) for v in STEPS]
    steps[4] = (77, steps[3][1] + 0.05)    # rises above level 51
    steps[9] = (204, steps[8][1] + 0.02)   # rises above level 179
    steps.append((128, steps[6][1] + 0.06))
    write("noisy", "noisy measurement: density rises twice, level 128 measured twice",
          steps, 2000.0, 10.0, dmax=3.5, order=0)


if __name__ == "__main__":
    main()
