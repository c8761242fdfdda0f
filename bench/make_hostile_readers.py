#!/usr/bin/env python3
"""Writes hostile inputs of the desktop program's own readers into a folder:
projects whose figures store packed pictures (Simulate Control and Painter
figures: kilobytes of zlib that unpack to gigabytes), program files whose
icon resources make the reader walk the same entries again and again, a
selection area whose outline crosses itself everywhere, and ABR brush files
whose rows are empty. bench/hostile_readers.sh reads each and measures what
it costs.

Usage: bench/make_hostile_readers.py FOLDER

The name of every file says the reader that takes it: project-*.QRV through
the open command (quorvane-render renders them too), icons-*.exe through the
icon list of the Icon Extract tool, area-*.are through "Load Selection Area",
abr-*.abr through "Import Photoshop Brushs".
"""
import importlib.util
import os
import struct
import sys
import zlib


# The readers' hostile inputs are built by the scripts of their fuzz corpora,
# which write small ones into tests/fuzz/; here they are written at full
# size.

def corpus_script(path):
    """The corpus script at path (from the repository's root) as a module."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", path)
    name = os.path.basename(path)[:-3].replace("-", "_")
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


SIM_CONTROLS = corpus_script("tests/fuzz/make_sim_control_corpus.py")
i32 = SIM_CONTROLS.i32
cstring = SIM_CONTROLS.cstring


# Projects -----------------------------------------------------------------

# The head of a project stream as the program writes a new project (version
# header, the project settings of a 256 x 256 canvas of 125 frames, no
# sound, frame 0, no background movie), up to the figure count.
PROJECT_HEAD = bytes.fromhex(
    "0100000000003e000000000000000000000001000001000000010000000000ff01000000"
    "00000000190000000001000000010000000000000000000000000000000000007d000000"
    "000000000000")

# The figure base records the program writes for a new Painter figure and a
# new Simulate Control figure, from their type names to their key tracks;
# each figure's own part follows.
GRAPH_COMMON = (
    "00000000000000007d0000000000803f1400000000000000000a00000000000000000000"
    "0000000000000000000100000000000000ffffffffffffffff0000000000000000000000"
    "00000000000000000000000000000000000000000000000000000000000000803f000080"
    "3f000000000000000000000000")
PAINTER_BASE = bytes.fromhex(
    "075061696e746572" + GRAPH_COMMON +
    "01000000010000000000803f040000000000000000000040000000400000004000000040"
    "00000040000000400000000000000000000080bf00000040000080bf00000040000080bf"
    "000000400000000000000000000080bf000080bf000080bf000080bf000080bf000080bf"
    "000000000000000000000040000080bf00000040000080bf00000040000080bf00000000"
    "0000000000000000000000000000000000000000000000000000803f0000803f00000000"
    "0000000000000000000000000000000000000000000000000000000000000000084e6f45"
    "6666656374030000000000003f000000c842010000000000003f000000c8420100000000"
    "000000000000000000000000000000000000000000000000000000")
SIMCTL_BASE = bytes.fromhex(
    "1053696d756c61746520436f6e74726f6c" + GRAPH_COMMON +
    "000000000000000000000000000000000000000000000000000000000000803f0000803f"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "084e6f456666656374000000000000003f000000c842010000000000003f000000c84201"
    "00000000000000000000000000000000000000000000000000000000000000")


def project(figures):
    return PROJECT_HEAD + i32(len(figures)) + b"".join(figures)


def packed_picture(width, height, colour):
    """width x height 32-bit pixels of one colour, packed by zlib at level 9
    a row at a time, so that no picture is held here."""
    packer = zlib.compressobj(9)
    row = struct.pack("<I", colour) * width
    out = bytearray()
    for _ in range(height):
        out += packer.compress(row)
    out += packer.flush()
    return bytes(out)


def sim_control(width, height, packed, left=0, top=0):
    """A button whose captured picture is packed: kind 175, its item block,
    the picture rectangle, the packed length and bytes."""
    rect = (left, top, left + width, top + height)
    item = SIM_CONTROLS.item_block([1, 0, 0, 0], rect)
    return (cstring("Simulate Control") + SIMCTL_BASE + i32(175) + item + i32(*rect) +
            i32(len(packed)) + packed)


def painter(width, height, packed, start=0, end=125):
    """A Painter figure living from frame start to end whose block is packed."""
    base = bytearray(PAINTER_BASE)
    # The life span follows the type name and the selected flag.
    struct.pack_into("<ii", base, 12, start, end)
    rect = (-(width // 2), -(height // 2), width - width // 2, height - height // 2)
    return (cstring("Painter") + bytes(base) + i32(*rect) + i32(1) + i32(len(packed)) + packed +
            cstring("hostile"))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    grey4096 = packed_picture(4096, 4096, 0xFFC0C0C0)
    grey4000 = packed_picture(4000, 4000, 0xFFC0C0C0)
    # Sixty controls of 4096 x 4096: 4 GB of pictures from 3.9 MB.
    write("project-60-simctl-4096.QRV", project([sim_control(4096, 4096, grey4096)] * 60))
    # Ten of 4000 x 4000, 160 million pixels in all.
    write("project-10-simctl-4000.QRV", project([sim_control(4000, 4000, grey4000)] * 10))
    # Thirty Painters of 4000 x 4000, 480 million pixels in all.
    write("project-30-painter-4000.QRV", project([painter(4000, 4000, grey4000)] * 30))
    # One Painter of 16384 x 16384 (2^28 pixels) that lives after frame 0.
    write("project-painter-16384-unseen.QRV",
          project([painter(16384, 16384, packed_picture(16384, 16384, 0), 100, 125)]))

    icons = corpus_script("scripts/make-pe-icon-corpus.py")
    write("icons-root-131070-shared-name.exe", icons.shared_name_root(131070, 65535))
    write("icons-languages-65535.exe", icons.wide_lookups(4096, 256, 1, 65535))
    write("icons-search-65535.exe", icons.wide_lookups(4096, 256, 65535, 1))

    areas = corpus_script("scripts/make-selection-area-corpus.py")
    write("area-star-2000.are", areas.star(2000))
    write("area-star-10000.are", areas.star(10000))
    write("area-two-heights-2000.are", areas.two_heights(2000))

    brushes = corpus_script("scripts/make-abr-corpus.py")
    write("abr-60-empty-8192.abr", brushes.v12(1, [brushes.empty_rows(8192)] * 60))
    # Within the picture budget, but 2 bytes a row for 8192 pixels.
    write("abr-60-empty-4096.abr", brushes.v12(1, [brushes.empty_rows(4096)] * 60))
    return 0


if __name__ == "__main__":
    sys.exit(main())
