#!/usr/bin/env python3
"""Writes the corpus of the Simulate Control figure's stream reader
(tests/fuzz/sim_control/): the part of the figure after its base record,
that is the kind id, the item block, the picture rectangle, the packed
length and the zlib-packed pixels. "good-" inputs must read; each "hand-"
input breaks one check. Run it from anywhere; it rewrites the folder.
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sim_control")


def i32(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def cstring(text):
    data = text.encode("utf-8")
    if len(data) < 255:
        return bytes([len(data)]) + data
    if len(data) < 0xFFFE:
        return b"\xff" + struct.pack("<H", len(data)) + data
    return b"\xff\xff\xff" + struct.pack("<I", len(data)) + data


def item_block(own, rect=(10, 20, 85, 43), caption="Button", face="MS Sans Serif"):
    return (i32(1) + cstring(face) + i32(-13, 0, 0) + i32(*rect) + i32(0, 0, 0, 0, 0) +
            cstring(caption) + i32(1) + i32(*own))


def picture(rect, colour=0xFFC0C0C0, packed=None, length=None):
    width, height = rect[2] - rect[0], rect[3] - rect[1]
    raw = struct.pack("<I", colour) * max(0, width * height)
    data = zlib.compress(raw, 9) if packed is None else packed
    return i32(*rect) + i32(len(data) if length is None else length) + data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    for old in os.listdir(HERE):
        os.remove(os.path.join(HERE, old))
    rect = (10, 20, 85, 43)
    button = i32(175) + item_block([1, 0, 0, 0], rect)
    write("good-button.bin", button + picture(rect))
    write("good-list-box.bin",
          i32(3236) + item_block([0, 1, 0, 1, 1], (0, 0, 6, 5), "one\r\ntwo\r\nthree") +
          picture((0, 0, 6, 5), 0xFFFFFFFF))
    write("good-slider.bin",
          i32(3243) + item_block([0, 1, 100, 10, 0, 0, 1, 1, 1, 1, 50], (0, 0, 3, 2), "") +
          picture((0, 0, 3, 2)))
    write("good-spin-empty-picture.bin", i32(3242) + item_block([], (0, 0, 0, 0)) +
          picture((0, 0, 0, 0)))
    write("good-message-box.bin", i32(18) + picture((1, 1, 3, 3)))
    write("hand-unknown-kind.bin", i32(12345) + item_block([]) + picture(rect))
    write("hand-item-rect-inverted.bin",
          i32(175) + item_block([0, 0, 0, 0], (50, 20, 10, 43)) + picture(rect))
    # A caption length past the bound, refused before its bytes are looked for.
    block = item_block([0, 0, 0, 0], rect, "")
    at = block.index(i32(0, 0, 0, 0, 0)) + 20
    write("hand-caption-too-long.bin",
          i32(175) + block[:at] + b"\xff\xff\xff" + struct.pack("<I", (1 << 20) + 1) + b"xyz")
    write("hand-picture-rect-huge.bin", button + picture((0, 0, 100000, 1), packed=b""))
    write("hand-picture-rect-inverted.bin", button + picture((9, 9, 1, 1), packed=b""))
    write("hand-packed-length-beyond-bytes.bin", button + picture(rect, length=1 << 30))
    write("hand-packed-length-negative.bin", button + picture(rect, length=-5))
    write("hand-packed-too-short-for-picture.bin",
          button + picture((0, 0, 4000, 4000), packed=zlib.compress(b"\0" * 16, 9)))
    write("hand-pixels-wrong-size.bin",
          button + picture(rect, packed=zlib.compress(b"\0" * 40, 9)))
    write("hand-pixels-not-zlib.bin", button + picture(rect, packed=b"\x01\x02\x03\x04" * 8))
    write("hand-truncated.bin", (button + picture(rect))[:-3])
    write("hand-trailing-bytes.bin", button + picture(rect) + b"\0")


if __name__ == "__main__":
    main()
