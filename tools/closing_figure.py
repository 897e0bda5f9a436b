#!/usr/bin/env python3
"""Generates src/core/closing_figure.cpp: the goodbye drawing of the program.

The figure is a cardiogram in one stroke: a flat line, three P-QRS-T
heartbeats, then the line runs on into a heart standing on it and ends in a
short flat tail.

Run by hand from the repository root:
    python3 tools/closing_figure.py                      writes the .cpp
    python3 tools/closing_figure.py --cpp OUT.cpp        writes it elsewhere (the
        build does, to check the committed file against the script)
    python3 tools/closing_figure.py --preview [out.png]  prints the braille
        view of the 320 x 200 screen and writes a scaled-up PNG of it

Standard library only.
"""

import math
import struct
import sys
import zlib

POINTS = 248
X_MIN, X_MAX = 7.5, 86.0
Y_MIN, Y_MAX = 10.0, 31.25

BASE = 13.0          # the isoelectric line
R_TOP = Y_MAX        # R wave peak
S_BOTTOM = Y_MIN     # S wave trough
HEART_TIP_X = 71.0   # the heart stands on the line here
HEART_TOP = Y_MAX


# ---------------------------------------------------------------- pieces
# A piece is a callable u -> (x, y) on [0, 1]; corners only where pieces meet.

def line(a, b):
    return lambda u: (a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u)


def hump(x0, x1, height, skew=0.0):
    """A rounded wave above the line (P and T waves); skew > 0 leans it right."""
    def f(u):
        w = u + skew * math.sin(math.pi * u) * 0.25
        return (x0 + (x1 - x0) * u, BASE + height * math.sin(math.pi * w) ** 2)
    return f


def heart_curve(t):
    # The classic heart: tip at t = pi, notch at t = 0 (and 2 pi).
    x = 16 * math.sin(t) ** 3
    y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
    return x, y


def heart():
    ys = [heart_curve(2 * math.pi * k / 20000)[1] for k in range(20001)]
    y_top, y_tip = max(ys), heart_curve(math.pi)[1]
    scale = (HEART_TOP - BASE) / (y_top - y_tip)

    def f(u):
        # From the tip up the left side, over both lobes, back to the tip.
        x, y = heart_curve(math.pi + 2 * math.pi * u)
        return HEART_TIP_X + x * scale, BASE + (y - y_tip) * scale
    return f


def beat(x0):
    """One P-QRS-T complex starting on the line at x0; returns (pieces, end x)."""
    q = (x0 + 4.0, BASE)
    pieces = [
        hump(x0, x0 + 3.0, 2.0),                                # P
        line((x0 + 3.0, BASE), q),                              # PR segment
        line(q, (x0 + 4.5, BASE - 1.25)),                       # Q
        line((x0 + 4.5, BASE - 1.25), (x0 + 5.5, R_TOP)),       # R
        line((x0 + 5.5, R_TOP), (x0 + 6.5, S_BOTTOM)),          # S
        line((x0 + 6.5, S_BOTTOM), (x0 + 7.25, BASE)),
        line((x0 + 7.25, BASE), (x0 + 8.5, BASE)),              # ST segment
        hump(x0 + 8.5, x0 + 13.0, 4.5, skew=-0.6),              # T
    ]
    return pieces, x0 + 13.0


def figure_pieces():
    pieces = [line((X_MIN, BASE), (10.0, BASE))]
    x = 10.0
    for start in (10.0, 26.0, 42.0):
        if start > x:
            pieces.append(line((x, BASE), (start, BASE)))
        more, x = beat(start)
        pieces += more
    pieces.append(line((x, BASE), (HEART_TIP_X, BASE)))
    pieces.append(heart())
    pieces.append(line((HEART_TIP_X, BASE), (X_MAX, BASE)))
    return pieces


# ---------------------------------------------------------------- sampling

def dense(piece, n=2000):
    pts = [piece(k / n) for k in range(n + 1)]
    acc = [0.0]
    for a, b in zip(pts, pts[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    return pts, acc


def resample(pts, acc, segments):
    """segments + 1 points evenly spaced along the piece, ends included."""
    out, j, total = [], 0, acc[-1]
    for k in range(segments + 1):
        s = total * k / segments
        while j < len(acc) - 2 and acc[j + 1] < s:
            j += 1
        span = acc[j + 1] - acc[j]
        t = 0.0 if span == 0 else min(1.0, max(0.0, (s - acc[j]) / span))
        a, b = pts[j], pts[j + 1]
        out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def build():
    dens = [dense(p) for p in figure_pieces()]
    lengths = [acc[-1] for _, acc in dens]
    budget = POINTS - 1
    # Segments in proportion to length so the drawing runs at an even pace;
    # every piece keeps at least one so its corners survive.
    share = [max(1.0, budget * ln / sum(lengths)) for ln in lengths]
    counts = [max(1, int(s)) for s in share]
    order = sorted(range(len(share)), key=lambda i: share[i] - int(share[i]), reverse=True)
    k = 0
    while sum(counts) < budget:
        counts[order[k % len(order)]] += 1
        k += 1
    while sum(counts) > budget:
        i = max(range(len(counts)), key=lambda i: counts[i])
        counts[i] -= 1
    pts = []
    for (d, acc), n in zip(dens, counts):
        part = resample(d, acc, n)
        pts += part if not pts else part[1:]
    assert len(pts) == POINTS, len(pts)

    def snap(v, lo, hi):
        n = round(v * 20)
        return min(max(n, round(lo * 20)), round(hi * 20))
    return [(snap(x, X_MIN, X_MAX), snap(y, Y_MIN, Y_MAX)) for x, y in pts]


# ---------------------------------------------------------------- output

def literal(n):
    text = f"{n // 20}.{(n % 20) * 5:02d}".rstrip("0")
    return text + ("0" if text.endswith(".") else "") + "f"


def write_cpp(points, path="src/core/closing_figure.cpp"):
    def table(name, values):
        rows = []
        for i in range(0, len(values), 10):
            rows.append("    " + ", ".join(literal(v) for v in values[i:i + 10]) + ",")
        return (f"const std::array<float, kClosingFigurePoints> {name} = {{{{\n"
                + "\n".join(rows) + "\n}};\n")

    with open(path, "w", newline="\n") as out:
        out.write("// Generated by tools/closing_figure.py; edit the script, not this file.\n")
        out.write("// The goodbye drawing: a cardiogram of three heartbeats running on into a heart.\n\n")
        out.write('#include "core/closing_figure.h"\n\nnamespace vand {\n\n')
        out.write(table("kClosingFigureX", [p[0] for p in points]))
        out.write("\n")
        out.write(table("kClosingFigureY", [p[1] for p in points]))
        out.write("\n}  // namespace vand\n")


def raster(points):
    img = [[0] * 320 for _ in range(200)]

    def px(p):  # twentieths -> whole pixels, halves away from zero
        return math.floor(2 * p[0] / 20 + 60 + 0.5), math.floor(150 - 2 * p[1] / 20 + 0.5)

    for a, b in zip(points, points[1:]):
        (x0, y0), (x1, y1) = px(a), px(b)
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            img[y0][x0] = 1
            if (x0, y0) == (x1, y1):
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy
    return img


def braille(img):
    bits = [(0, 0, 0x01), (0, 1, 0x02), (0, 2, 0x04), (1, 0, 0x08),
            (1, 1, 0x10), (1, 2, 0x20), (0, 3, 0x40), (1, 3, 0x80)]
    lines = []
    for row in range(25):
        text = ""
        for col in range(80):
            code = 0
            for dc, dr, bit in bits:
                x, y = col * 4 + dc * 2, row * 8 + dr * 2
                if any(img[y + j][x + i] for i in (0, 1) for j in (0, 1)):
                    code |= bit
            text += chr(0x2800 + code)
        lines.append(text)
    return lines


def write_png(img, path, zoom=4):
    rows = b""
    for line_px in img:
        row = bytes(0xFF if v else 0x00 for v in line_px for _ in range(zoom))
        rows += (b"\x00" + row) * zoom

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", 320 * zoom, 200 * zoom, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    points = build()
    if len(argv) > 2 and argv[1] == "--cpp":
        write_cpp(points, argv[2])
    elif len(argv) > 1 and argv[1] == "--preview":
        img = raster(points)
        print("\n".join(braille(img)))
        write_png(img, argv[2] if len(argv) > 2 else "closing_figure.png")
    else:
        write_cpp(points)


if __name__ == "__main__":
    main(sys.argv)
