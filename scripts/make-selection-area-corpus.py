#!/usr/bin/env python3
"""Writes the selection areas of the selection-area reader's corpus
(tests/fuzz/selection_area/) whose outlines cost too much to merge: one
region whose edges all cross each other, spread over every band between
its points' heights (a star) or all within one band (points on two
heights). The reader refuses both, naming the crossings. The other inputs
of the folder are kept as they are.

Usage: scripts/make-selection-area-corpus.py [FOLDER]   (default tests/fuzz/selection_area)
"""
import math
import os
import random
import struct
import sys


def area(regions):
    """The ".are" stream: the region count, then per region its point count
    and (x, y) float32 pairs."""
    out = struct.pack("<i", len(regions))
    for points in regions:
        out += struct.pack("<i", len(points))
        out += b"".join(struct.pack("<ff", x, y) for x, y in points)
    return out


def star(points, radius=1000.0):
    """One region of `points` points on a circle, each joined to the one
    almost opposite: every edge crosses nearly every other."""
    step = points // 2 - 1
    while math.gcd(step, points) != 1:
        step -= 1
    return area([[(1200 + radius * math.cos(2 * math.pi * (i * step % points) / points),
                   1200 + radius * math.sin(2 * math.pi * (i * step % points) / points))
                  for i in range(points)]])


def two_heights(points, width=2000.0, height=2000.0):
    """One region whose points lie on two heights, each at a random x: its
    edges all run through the one band between them, where about a quarter
    of all pairs cross."""
    rng = random.Random(1)
    return area([[(rng.uniform(0, width), height * (i % 2)) for i in range(points)]])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "selection_area")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("hand-star-2000.bin", star(2000)),
                       ("hand-two-heights-2000.bin", two_heights(2000))):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
