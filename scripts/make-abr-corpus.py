#!/usr/bin/env python3
"""Writes the ABR reader's corpus (tests/fuzz/abr/): small Photoshop brush
files of versions 1, 2 and 6, made here byte by byte so that no brush file
comes from elsewhere. "good-" files read whole; each "hand-" file breaks
one check of the reader.

Every sampled brush's pixels follow Pattern(width, height, seed), which the
tests compute again to check what the reader and the GIF writer give.

Usage: scripts/make-abr-corpus.py [FOLDER]   (default tests/fuzz/abr)
"""
import os
import struct
import sys


def pattern(width, height, seed):
    """Row by row: the first half of every third row is empty (a run the
    packer repeats), the rest (seed + 7x + 13y) mod 256."""
    return bytes(0 if (y % 3 == 0 and x < width // 2) else (seed + 7 * x + 13 * y) % 256
                 for y in range(height) for x in range(width))


def packbits(row):
    """PackBits as the reader takes it: repeats of 2 to 129 bytes (control
    257 - n, so 129 copies are control 0x80), literals of 1 to 128."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 129 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128 and not (
                i + 1 < len(row) and row[i + 1] == row[i]):
            i += 1
        out += bytes([i - start - 1]) + row[start:i]
    return bytes(out)


def picture(width, height, seed, packed, depth=8, rows=None):
    """Bounds, depth, compression, row lengths and pixels."""
    pixels = pattern(width, height, seed)
    out = struct.pack(">iiiihB", 10, 20, 10 + height, 20 + width, depth, 1 if packed else 0)
    if not packed:
        return out + pixels
    chunks = [packbits(pixels[y * width:(y + 1) * width]) for y in range(height)]
    lengths = rows if rows is not None else [len(c) for c in chunks]
    return out + b"".join(struct.pack(">H", n) for n in lengths) + b"".join(chunks)


def sampled(version, width, height, seed, packed, name="", depth=8, rows=None, length=None):
    data = struct.pack(">ih", 0, 25)
    if version == 2:
        data += struct.pack(">i", len(name)) + name.encode("utf-16-be")
    data += b"\x01" + struct.pack(">hhhh", 0, 0, height, width)
    data += picture(width, height, seed, packed, depth, rows)
    return struct.pack(">hI", 2, len(data) if length is None else length) + data


def empty_rows(side):
    """A sampled version 1 brush of side x side pixels whose packed rows all
    claim no bytes: its row lengths are all its picture's data."""
    data = struct.pack(">ih", 0, 25) + b"\x01" + struct.pack(">hhhh", 0, 0, 0, 0)
    data += struct.pack(">iiiihB", 0, 0, side, side, 8, 1) + b"\0\0" * side
    return struct.pack(">hI", 2, len(data)) + data


def computed():
    return struct.pack(">hI", 1, 14) + struct.pack(">ihhhhh", 0, 25, 30, 100, 0, 80)


def v12(version, brushes, count=None):
    return struct.pack(">hh", version, len(brushes) if count is None else count) + b"".join(brushes)


def v6_brush(sub, width, height, seed, packed, rows=None, pad=True):
    key = b"$" + b"0123456789abcdef0123456789abcdef012"  # 36 bytes, as Photoshop's ids
    body = bytes([len(key)]) + key + bytes(10 if sub == 1 else 264)
    body += picture(width, height, seed, packed, rows=rows)
    if sub == 2:
        body += bytes(8)
    out = struct.pack(">I", len(body)) + body
    if pad:
        out += bytes((4 - len(body) % 4) % 4)
    return out


def v6(sub, brushes, tail=b"", sub_in_file=None):
    section = b"".join(brushes) + tail
    return (struct.pack(">hh", 6, sub if sub_in_file is None else sub_in_file) + b"8BIMsamp" +
            struct.pack(">I", len(section)) + section)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "abr")
    os.makedirs(folder, exist_ok=True)
    files = {
        # A computed brush first: the sampled one is brush 1.
        "good-v1-computed-then-sampled.abr": v12(1, [computed(), sampled(1, 5, 4, 1, False)]),
        "good-v2-packed-named.abr": v12(2, [sampled(2, 9, 6, 2, True, name="Leaf")]),
        # Rows of 129 equal bytes pack to control byte 0x80.
        "good-v2-long-runs.abr": v12(2, [sampled(2, 129, 3, 3, True), computed()]),
        "good-v6-1-two-brushes.abr": v6(1, [v6_brush(1, 3, 3, 4, False),
                                            v6_brush(1, 16, 16, 5, True)]),
        # The last brush is unpadded and five bytes close the section.
        "good-v6-2-section-tail.abr": v6(2, [v6_brush(2, 7, 5, 6, True, pad=False)],
                                         tail=bytes(5)),
        # Large enough to paint with in the window tests.
        "good-v6-2-large-brush.abr": v6(2, [v6_brush(2, 48, 40, 9, True)]),
        "hand-version-3.abr": struct.pack(">hh", 3, 0),
        "hand-v1-brush-length-past-file.abr": v12(1, [sampled(1, 5, 4, 1, False, length=4000)]),
        "hand-v1-unknown-type.abr": v12(1, [struct.pack(">hI", 7, 2) + b"\0\0"]),
        "hand-v1-count-past-brushes.abr": v12(1, [computed()], count=3),
        "hand-v2-depth-16.abr": v12(2, [sampled(2, 4, 4, 7, False, depth=16)]),
        "hand-v2-bounds-inverted.abr": v12(2, [sampled(2, 4, 4, 7, False)[:-16 - 16 - 3]
                                               + struct.pack(">iiiihB", 10, 20, 6, 16, 8, 0)
                                               + bytes(16)]),
        "hand-v6-sub-version-3.abr": v6(1, [v6_brush(1, 3, 3, 4, False)], sub_in_file=3),
        "hand-v6-rows-past-brush.abr": v6(1, [v6_brush(1, 6, 2, 8, True, rows=[40, 40])]),
        # 4096 x 4096 pixels declared by 8 KB of empty rows.
        "hand-v1-empty-rows.abr": v12(1, [empty_rows(4096)]),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
