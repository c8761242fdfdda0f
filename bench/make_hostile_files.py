#!/usr/bin/env python3
"""Writes a small set of hostile input files into a folder: each a few bytes
to a few kilobytes on disk that declares pictures, screens or frames of
gigabytes (sparse files where the format has no compression). They are made
here rather than kept in the repository; bench/hostile_files.sh renders each
and measures what it costs.

Usage: bench/make_hostile_files.py FOLDER [PLAYER]
PLAYER: the quorvane-player program, to which the package files are
appended (without it no package is written).
"""
import os
import struct
import sys
import zlib


def le16(v):
    return struct.pack("<H", v)


def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


# GIF --------------------------------------------------------------------

def pack_codes(codes, min_code):
    """(code, bits) pairs packed from the lowest bit up, in sub-blocks of at
    most 255 bytes after the LZW code size, ending with the empty block."""
    out = bytearray()
    acc = 0
    nbits = 0
    for c, width in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_code])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    blocks.append(0)
    return bytes(blocks)


def lzw_solid(pixels, min_code=2):
    """LZW codes of `pixels` zero indices, a clear code at each table reset:
    plain codes of min_code + 1 bits, never growing, so the stream is simple
    and valid (a clear code every few codes)."""
    clear = 1 << min_code
    end = clear + 1
    bits = min_code + 1
    codes = []
    left = pixels
    while left > 0:
        codes.append((clear, bits))
        # Up to (2^bits - end - 2) literal codes before the table would grow.
        room = (1 << bits) - end - 2
        n = min(left, room)
        codes.extend([(0, bits)] * n)
        left -= n
    codes.append((end, bits))
    return pack_codes(codes, min_code)


def lzw_packed(pixels, min_code=2):
    """LZW codes of `pixels` zero indices as an encoder writes them: each
    string one zero longer than the last until the table is full, then the
    longest again and again: a code for every 4,000 pixels or so."""
    clear = 1 << min_code
    bits = min_code + 1
    codes = [(clear, bits)]
    # The encoder learns each string one zero longer than the one it
    # writes (code clear + n for n zeros); the decoder learns it a code
    # later, and widens its codes by its own count.
    learnt = clear + 2
    decoded = clear + 2
    longest = 1
    left = pixels
    while left > 0:
        run = min(longest, left)
        codes.append((0 if run == 1 else clear + run, bits))
        left -= run
        if learnt < 4096:
            longest = learnt - clear
            learnt += 1
        if len(codes) > 2 and decoded < 4096:
            decoded += 1
            if decoded == (1 << bits) and bits < 12:
                bits += 1
    codes.append((clear + 1, bits))
    return pack_codes(codes, min_code)


def gif(screen_w, screen_h, frames, coder=lzw_solid):
    """frames: (left, top, width, height) each, drawn with colour 0."""
    out = bytearray(b"GIF89a")
    out += le16(screen_w) + le16(screen_h) + bytes([0xF1, 0, 0])
    out += bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for left, top, w, h in frames:
        out += b"\x21\xF9\x04\x00\x04\x00\x00\x00"
        out += b"\x2C" + le16(left) + le16(top) + le16(w) + le16(h) + b"\x00"
        out += coder(w * h)
    out += b"\x3B"
    return bytes(out)


# FLIC -------------------------------------------------------------------

def flc(width, height, black_frames):
    """An FLC whose frames each clear the picture with one black chunk."""
    header = bytearray(128)
    frames = bytearray()
    for _ in range(black_frames):
        chunk = le32(6) + le16(13)
        frames += le32(16 + len(chunk)) + le16(0xF1FA) + le16(1) + bytes(8) + chunk
    struct.pack_into("<IHHHHHH", header, 0, 128 + len(frames), 0xAF12, black_frames, width,
                     height, 8, 3)
    struct.pack_into("<I", header, 16, 66)
    struct.pack_into("<I", header, 80, 128)
    return bytes(header) + bytes(frames)


# Uncompressed and run-length pictures -----------------------------------

def sparse(path, head, total):
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(total)


def tga_header(width, height, kind, bits):
    return bytes([0, 0, kind]) + bytes(5) + le16(0) + le16(0) + le16(width) + \
        le16(height) + bytes([bits, 0x20 | (8 if bits == 32 else 0)])


def bmp_header(width, height):
    stride = (width * 3 + 3) & ~3
    size = stride * height
    return b"BM" + le32(54 + size) + le32(0) + le32(54) + le32(40) + le32(width) + \
        le32(height) + le16(1) + le16(24) + le32(0) + le32(size) + bytes(16)


def tga_rle(width, height):
    """Run-length TGA: every packet a run of 128 black pixels."""
    packet = bytes([0xFF, 0, 0, 0, 255])
    return tga_header(width, height, 10, 32) + packet * (width * height // 128)


def pcx_rle(width, height):
    """Run-length 8-bit PCX: each row runs of 63 zero bytes."""
    header = bytearray(128)
    struct.pack_into("<BBBBHHHHHH", header, 0, 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72,
                     72)
    header[65] = 1
    struct.pack_into("<H", header, 66, width)
    struct.pack_into("<H", header, 68, 1)
    row = bytearray()
    left = width
    while left > 0:
        n = min(63, left)
        row += bytes([0xC0 | n, 0])
        left -= n
    return bytes(header) + bytes(row) * height + b"\x0C" + bytes(768)


def png_one_bit(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = (b"\x00" + bytes((width + 7) // 8)) * height
    return b"\x89PNG\r\n\x1a\n" + \
        chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Packages ---------------------------------------------------------------

def picture_block(width, height):
    rows = ((width + 3) // 4 * 4) * height
    raw = le32(2) + le32(10) + bytes([0, 0, 0, 255, 255, 255, 255, 255])
    compressor = zlib.compressobj(9)
    packed = compressor.compress(raw)
    zero_row = bytes(1 << 20)
    left = rows
    while left > 0:
        n = min(left, len(zero_row))
        packed += compressor.compress(zero_row[:n])
        left -= n
    packed += compressor.flush()
    raw_size = len(raw) + rows
    return le32(width) + le32(height) + le32(1) + le32(raw_size) + le32(len(packed)) + \
        bytes(3) + packed


def attributes():
    fixed = bytearray(b"Arial".ljust(64, b"\0"))
    fixed += le16(24) + le16(48)
    # italic, bold, background, sound, wave, start, end, dimension mode,
    # width, height, loop mode, loop count
    for v in (0, 1, 0, 0, 1, 5, 9, 0, 256, 256, 1, 1):
        fixed += le32(v)
    fixed += le32(255) + le32(0)
    return bytes(fixed) + le16(0) + b"\0"


def package(player, width, height, frames):
    block = picture_block(width, height)
    animation = b"QVAN" + le32(1) + le32(width) + le32(height) + le32(frames) + le32(10) + \
        block * frames

    def entry(kind, name, data):
        return le16(len(kind)) + kind + le16(len(name)) + name + le32(len(data)) + data
    entries = entry(b"IMAGE_DATA", b"IDR_IMAGE_DATA1", animation) + \
        entry(b"IMAGE_DATA", b"IDR_ANIM_ATTRIB", attributes())
    with open(player, "rb") as f:
        program = f.read()
    trailer = b"QVPACKAG" + struct.pack("<QQII", len(program), len(entries), 2,
                                        zlib.crc32(entries) & 0xFFFFFFFF)
    return program + entries + trailer


# Movies longer than a QuickTime, AVI or Flash import takes ----------------

def write_movie_length_cases(write):
    """FLIC files, which are not cut at 200 frames: every frame is taken,
    or as many as the animation budget allows, with a warning that gives
    the file's own count."""
    write("flc-64x48-300-frames.flc", flc(64, 48, 300))
    write("flc-1024x768-1024-black-frames.flc", flc(1024, 768, 1024))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def write(name, data, mode=0o644):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)

    # A frame drawn far off a small screen.
    write("gif-grown-screen.gif", gif(16, 16, [(8000, 4000, 4, 4)]))
    # A 4096 x 4096 screen with small frames.
    write("gif-screen-4096.gif", gif(4096, 4096, [(i * 8, i * 8, 4, 4) for i in range(64)]))
    # Many frames of 640 x 480, each a run of zero codes.
    write("gif-640x480-300-frames.gif", gif(640, 480, [(0, 0, 640, 480)] * 300))
    # The largest screen and the most frames of it held at once.
    write("gif-8192x4096-4-frames.gif", gif(8192, 4096, [(0, 0, 8192, 4096)] * 4, lzw_packed))
    write("flc-16384.flc", flc(16384, 16384, 1))
    write("flc-8192x4096-1024-black-frames.flc", flc(8192, 4096, 1024))
    write("flc-8192-1024-black-frames.flc", flc(8192, 8192, 1024))
    write("flc-1024-4000-black-frames.flc", flc(1024, 1024, 4000))
    sparse(os.path.join(folder, "tga-sparse-16384.tga"), tga_header(16384, 16384, 2, 24),
           18 + 16384 * 16384 * 3)
    sparse(os.path.join(folder, "bmp-sparse-16384.bmp"), bmp_header(16384, 16384),
           54 + 16384 * 16384 * 3)
    sparse(os.path.join(folder, "tga-sparse-8192.tga"), tga_header(8192, 8192, 2, 24),
           18 + 8192 * 8192 * 3)
    # The largest picture taken, 8192 x 4096.
    sparse(os.path.join(folder, "tga-sparse-8192x4096.tga"), tga_header(8192, 4096, 2, 24),
           18 + 8192 * 4096 * 3)
    write("png-1bit-8192x4096.png", png_one_bit(8192, 4096))
    write("tga-rle-8192.tga", tga_rle(8192, 8192))
    write("pcx-rle-8192.pcx", pcx_rle(8192, 8192))
    write("png-1bit-16384.png", png_one_bit(16384, 16384))
    write("png-1bit-8192.png", png_one_bit(8192, 8192))
    write_movie_length_cases(write)
    if len(sys.argv) > 2:
        player = sys.argv[2]
        write("pkg-one-16384-frame", package(player, 16384, 16384, 1), 0o755)
        write("pkg-2000-frames-1024", package(player, 1024, 1024, 2000), 0o755)
        write("pkg-256-frames-1024", package(player, 1024, 1024, 256), 0o755)
        write("pkg-one-8192-frame", package(player, 8192, 8192, 1), 0o755)
    return 0


if __name__ == "__main__":
    sys.exit(main())
