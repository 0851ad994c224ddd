#!/usr/bin/env python3
"""Builds the 128 x 256 code-page-437 font atlas (16 x 16 cells of 8 x 16 pixels, white
glyphs on black, cell for byte v at column v % 16, row v // 16) from the freely licensed
VGA console fonts of Debian's console-setup-linux package (GPL-2+).

Usage: make_font_atlas.py OUT.png
"""
import gzip
import struct
import sys

from PIL import Image

# In order of preference; later fonts fill the pictographs and blocks the VGA font lacks.
FONTS = ["/usr/share/consolefonts/Uni2-VGA16.psf.gz", "/usr/share/consolefonts/FullGreek-VGA16.psf.gz",
         "/usr/share/consolefonts/Ethiopian-Fixed16.psf.gz"]

# Code page 437: the control codes show as pictographs, 0x7f as a house.
PICTOGRAPHS = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(v):
    if v < 32:
        return PICTOGRAPHS[v] if v else " "
    if v == 0x7F:
        return "⌂"
    return bytes([v]).decode("cp437")


def read_psf(path):
    """Returns (width, height, {codepoint: rows}) for a PSF1 or PSF2 font with a unicode table."""
    data = gzip.open(path).read()
    glyphs = {}
    if data[:2] == b"\x36\x04":  # PSF1
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, height, offset, stride = 8, size, 4, size
        bitmaps = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(count)]
        table = data[offset + count * stride:]
        index, i = 0, 0
        while i + 1 < len(table) and index < count:
            (u,) = struct.unpack_from("<H", table, i)
            i += 2
            if u == 0xFFFF:
                index += 1
            elif u != 0xFFFE:
                glyphs.setdefault(chr(u), bitmaps[index])
        return width, height, glyphs
    magic, version, headersize, flags, count, stride, height, width = struct.unpack_from("<8I", data)
    assert magic == 0x864AB572, path
    bitmaps = [data[headersize + i * stride: headersize + (i + 1) * stride] for i in range(count)]
    table = data[headersize + count * stride:]
    index, i = 0, 0
    while i < len(table) and index < count:
        b = table[i]
        if b == 0xFF:
            index += 1
            i += 1
            continue
        if b == 0xFE:
            i += 1
            continue
        n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
        glyphs.setdefault(table[i:i + n].decode("utf-8", "replace"), bitmaps[index])
        i += n
    return width, height, glyphs


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "font.png"
    fonts = [read_psf(p) for p in FONTS]
    atlas = Image.new("L", (128, 256), 0)
    missing = []
    for v in range(256):
        ch = cp437(v)
        for width, height, glyphs in fonts:
            if width == 8 and height == 16 and ch in glyphs:
                rows = glyphs[ch]
                break
        else:
            rows, _ = bytes(16), missing.append(hex(v))
        x0, y0 = (v % 16) * 8, (v // 16) * 16
        for y in range(16):
            for x in range(8):
                if rows[y] & (0x80 >> x):
                    atlas.putpixel((x0 + x, y0 + y), 255)
    atlas.convert("1").save(out, optimize=True)
    print(f"wrote {out}" + (f"; no glyph for {', '.join(missing)}" if missing else ""))


if __name__ == "__main__":
    main()
