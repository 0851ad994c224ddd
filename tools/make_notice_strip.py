#!/usr/bin/env python3
"""Draws the 494 x 21 notice strip (8-bit palette) in the framework's own bitmap font.

Red channel: the notice that is shown, within the first 426 columns (the part that repeats).
Green channel: the alternative notice. Usage: make_notice_strip.py FONT_ATLAS.png OUT.png
"""
import sys

from PIL import Image

SHOWN = "Okavel  \x0e  a sine sub under every kick  \x0e  GPL-3.0"
ALTERNATIVE = "Okavel  \x0e  thank you for supporting it"


def draw(strip, atlas, text, channel):
    x0 = (426 - 8 * len(text)) // 2
    assert x0 >= 0, "the notice must fit within 426 columns"
    for i, ch in enumerate(text.encode("cp437")):
        cx, cy = (ch % 16) * 8, (ch // 16) * 16
        for y in range(16):
            for x in range(8):
                if atlas.getpixel((cx + x, cy + y)):
                    px = strip[x0 + i * 8 + x, 2 + y]
                    strip[x0 + i * 8 + x, 2 + y] = px | channel


def main():
    atlas = Image.open(sys.argv[1]).convert("L")
    out = sys.argv[2]
    bits = {}
    for x in range(494):
        for y in range(21):
            bits[x, y] = 0
    draw(bits, atlas, SHOWN, 1)
    draw(bits, atlas, ALTERNATIVE, 2)
    image = Image.new("P", (494, 21), 0)
    image.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0] + [0] * (256 - 4) * 3)
    for (x, y), v in bits.items():
        image.putpixel((x, y), v)
    image.save(out, optimize=True)
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
