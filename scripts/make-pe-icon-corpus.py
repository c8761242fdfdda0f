#!/usr/bin/env python3
"""Writes the corpus of the program-file icon reader (tests/fuzz/pe_icons/).

Every file is built here from nothing: small PE32 and PE32+ images holding
one ".rsrc" section with icon groups (type 14) and their icons (type 3), and
an icon file. good-*.bin read whole; hand-*.bin are good files broken by
hand in one field each, so that the reader must fail on them with a reason.
work-*.bin are files whose directories make a reader that repeats its work
(copies a name per entry, searches the icons one by one, reads a whole
language directory per lookup) run for minutes or gigabytes; they read
within a bound (bench/make_hostile_readers.py writes them at full size).

Usage: scripts/make-pe-icon-corpus.py [folder]   (default tests/fuzz/pe_icons)
"""
import os
import struct
import sys
import zlib

SECTION_RVA = 0x1000
SECTION_FILE = 0x200


def soft_dib(side):
    """A 32-bit icon bitmap: a red disc whose edge fades out, alpha soft."""
    rows = []
    for y in range(side - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(side):
            d = ((x - side / 2 + 0.5) ** 2 + (y - side / 2 + 0.5) ** 2) ** 0.5
            a = max(0, min(255, int((side / 2 - d) * 64)))
            row += struct.pack("<BBBB", 0x20, 0x40, 0xE0, a)
        rows.append(row)
    mask = b"\0" * (((side + 31) // 32) * 4 * side)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + mask


def masked_dib(side):
    """A 24-bit icon bitmap whose mask makes its left half transparent."""
    stride = (side * 3 + 3) // 4 * 4
    colour = b""
    for _ in range(side):
        colour += (b"\xff\x80\x00" * side).ljust(stride, b"\0")  # blue 0xff, green 0x80
    mask_stride = ((side + 31) // 32) * 4
    mask_row = bytearray(mask_stride)
    for x in range(side // 2):
        mask_row[x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + colour + bytes(mask_row) * side


def png_icon(side):
    """A PNG icon: a green square, its top half at alpha 128."""
    raw = b""
    for y in range(side):
        raw += b"\0" + struct.pack("<BBBB", 0, 200, 0, 128 if y < side // 2 else 255) * side

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def group_dir(entries):
    """GRPICONDIR: entries of (side, bit count, byte count, icon id)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    for side, bits, size, icon_id in entries:
        out += struct.pack("<BBBBHHIH", side % 256, side % 256, 0, 0, 1, bits, size, icon_id)
    return out


def resource_section(icons, groups):
    """icons: {id: bytes}; groups: [(name (int or str), group bytes)]."""
    # Layout: root, the two type directories, one language directory per
    # leaf, names, data entries, then the data.
    leaves = [(3, i, data) for i, data in sorted(icons.items())] + [(14, n, g) for n, g in groups]
    dir_size = lambda n: 16 + 8 * n
    root = 0
    icon_dir = root + dir_size(2)
    group_dir_at = icon_dir + dir_size(len(icons))
    lang_at = group_dir_at + dir_size(len(groups))
    names_at = lang_at + dir_size(1) * len(leaves)
    names = b""
    name_offsets = {}
    for _, name, _ in leaves:
        if isinstance(name, str):
            name_offsets[name] = names_at + len(names)
            names += struct.pack("<H", len(name)) + name.encode("utf-16-le")
    entries_at = (names_at + len(names) + 3) // 4 * 4
    data_at = entries_at + 16 * len(leaves)
    blobs = b""
    data_entries = b""
    for _, _, data in leaves:
        data_entries += struct.pack("<IIII", SECTION_RVA + data_at + len(blobs), len(data), 0, 0)
        blobs += data + b"\0" * ((-len(data)) % 4)

    def directory(items):
        named = [i for i in items if isinstance(i[0], str)]
        numbered = [i for i in items if not isinstance(i[0], str)]
        out = struct.pack("<IIHHHH", 0, 0, 4, 0, len(named), len(numbered))
        for name, target in named + numbered:
            key = (0x80000000 | name_offsets[name]) if isinstance(name, str) else name
            out += struct.pack("<II", key, target)
        return out

    section = directory([(3, 0x80000000 | icon_dir), (14, 0x80000000 | group_dir_at)])
    section += directory([(i, 0x80000000 | (lang_at + dir_size(1) * k))
                          for k, (i, _) in enumerate(sorted(icons.items()))])
    section += directory([(n, 0x80000000 | (lang_at + dir_size(1) * (len(icons) + k)))
                          for k, (n, _) in enumerate(groups)])
    for k in range(len(leaves)):
        section += directory([(1033, entries_at + 16 * k)])
    section += names
    section = section.ljust(entries_at, b"\0")
    section += data_entries + blobs
    return section


def pe_file(section, plus=False):
    raw_size = (len(section) + 0x1FF) // 0x200 * 0x200
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    optional_size = 240 if plus else 224
    coff = struct.pack("<HHIIIHH", 0x8664 if plus else 0x14C, 1, 0, 0, 0, optional_size, 0x0102)
    optional = bytearray(optional_size)
    struct.pack_into("<H", optional, 0, 0x20B if plus else 0x10B)
    count_at, dirs_at = (108, 112) if plus else (92, 96)
    struct.pack_into("<I", optional, count_at, 16)
    struct.pack_into("<II", optional, dirs_at + 16, SECTION_RVA, len(section))
    table = b".rsrc\0\0\0" + struct.pack("<IIIIIIHHI", len(section), SECTION_RVA, raw_size,
                                         SECTION_FILE, 0, 0, 0, 0, 0x40000040)
    head = (dos + b"PE\0\0" + coff + bytes(optional) + table).ljust(SECTION_FILE, b"\0")
    return head + section.ljust(raw_size, b"\0")


def numbered_directory(entries):
    """A resource directory of (name field, target field) pairs: those whose
    name has the high bit counted as named, up to the 65,535 the count holds,
    the others as numbered (a reader takes an entry's name from its own
    field, whichever count it is in)."""
    named = min(65535, sum(1 for name, _ in entries if name & 0x80000000))
    out = struct.pack("<IIHHHH", 0, 0, 4, 0, named, len(entries) - named)
    return out + b"".join(struct.pack("<II", name, target) for name, target in entries)


def shared_name_root(entries, name_length):
    """A root directory of entries all named by one text of name_length
    characters: a reader that copies the name per entry copies entries x
    name_length characters."""
    name_at = 16 + 8 * entries
    root = numbered_directory([(0x80000000 | name_at, 0x80000000)] * entries)
    return pe_file(root + struct.pack("<H", name_length) + b"A\0" * name_length)


def wide_lookups(groups, pictures, icon_count, languages, name_length=0):
    """groups icon groups, each naming `pictures` times the last of
    icon_count numbered icons, each icon a language directory of `languages`
    entries; every group shares one group record, every icon one language
    directory. A reader that searches the icons one by one, or reads a whole
    language directory for each lookup, does groups x pictures times that
    work. With name_length, the groups are named by one shared text of that
    many characters instead of numbered."""
    icon_dir_at = 16 + 2 * 8
    group_dir_at = icon_dir_at + 16 + 8 * icon_count
    group_lang_at = group_dir_at + 16 + 8 * groups
    icon_lang_at = group_lang_at + 16 + 8
    data_entries_at = icon_lang_at + 16 + 8 * languages
    group_data_at = data_entries_at + 32
    icon = soft_dib(1)
    group = struct.pack("<HHH", 0, 1, pictures) + struct.pack(
        "<BBBBHHIH", 1, 1, 0, 0, 1, 32, len(icon), icon_count) * pictures
    icon_data_at = group_data_at + (len(group) + 3) // 4 * 4
    name_at = icon_data_at + (len(icon) + 3) // 4 * 4
    section = numbered_directory([(3, 0x80000000 | icon_dir_at), (14, 0x80000000 | group_dir_at)])
    section += numbered_directory([(i + 1, 0x80000000 | icon_lang_at) for i in range(icon_count)])
    section += numbered_directory([(0x80000000 | name_at if name_length else i + 1,
                                    0x80000000 | group_lang_at) for i in range(groups)])
    section += numbered_directory([(1033, data_entries_at)])
    section += numbered_directory([(1033, data_entries_at + 16)] * languages)
    section += struct.pack("<IIII", SECTION_RVA + group_data_at, len(group), 0, 0)
    section += struct.pack("<IIII", SECTION_RVA + icon_data_at, len(icon), 0, 0)
    section += group.ljust(icon_data_at - group_data_at, b"\0") + icon
    if name_length:
        section = section.ljust(name_at, b"\0") + struct.pack("<H", name_length)
        section += b"N\0" * name_length
    return pe_file(section)


def ico_file(pictures):
    """pictures: [(side, bits, bytes)]."""
    out = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for side, bits, data in pictures:
        out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(p[2] for p in pictures)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "pe_icons")
    os.makedirs(folder, exist_ok=True)
    soft16, soft32, masked, png = soft_dib(16), soft_dib(32), masked_dib(32), png_icon(24)
    icons = {1: soft16, 2: soft32, 3: masked, 4: png}
    groups = [("MAINICON", group_dir([(16, 32, len(soft16), 1), (32, 32, len(soft32), 2)])),
              (7, group_dir([(32, 24, len(masked), 3)])),
              (9, group_dir([(24, 32, len(png), 4)]))]
    section = resource_section(icons, groups)
    good = {
        "good-0.bin": pe_file(section),
        "good-1.bin": pe_file(section, plus=True),
        "good-2.bin": ico_file([(32, 32, soft32), (16, 32, soft16)]),
    }
    base = bytearray(good["good-0.bin"])
    lfanew_past_end = bytearray(base)
    struct.pack_into("<I", lfanew_past_end, 0x3C, len(base) + 100)
    resource_elsewhere = bytearray(base)
    optional = 0x40 + 4 + 20
    struct.pack_into("<I", resource_elsewhere, optional + 96 + 16, 0x90000)
    group_overcount = bytearray(pe_file(resource_section(
        icons, [(7, group_dir([(32, 24, len(masked), 3)])[:4] + struct.pack("<H", 40)
                 + group_dir([(32, 24, len(masked), 3)])[6:])])))
    data_past_end = bytearray(base)
    # The first data entry (icon 1) claims a size beyond the section.
    entries = section.index(struct.pack("<I", SECTION_RVA + len(section) - sum(
        len(d) + (-len(d)) % 4 for d in list(icons.values()) + [g for _, g in groups])))
    struct.pack_into("<I", data_past_end, SECTION_FILE + entries + 4, 0x7FFFFFF0)
    root_overcount = bytearray(base)
    struct.pack_into("<H", root_overcount, SECTION_FILE + 14, 0xFFFF)
    ico_offset_past_end = bytearray(good["good-2.bin"])
    struct.pack_into("<I", ico_offset_past_end, 6 + 12, len(ico_offset_past_end) + 1)
    # 128 groups named by one text of 16,384 characters: 2 million in all.
    long_group_names = wide_lookups(128, 1, 1, 1, name_length=16384)
    hand = [lfanew_past_end, resource_elsewhere, group_overcount, data_past_end, root_overcount,
            ico_offset_past_end, long_group_names]
    work = {
        "work-0.bin": shared_name_root(4096, 24576),
        "work-1.bin": wide_lookups(4096, 256, 1, 4096),
        "work-2.bin": wide_lookups(4096, 256, 4096, 1),
    }
    for name, data in list(good.items()) + list(work.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for i, data in enumerate(hand):
        with open(os.path.join(folder, "hand-%d.bin" % i), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
