#!/usr/bin/env python3
"""Draws the editor's two images.

base.png (322 x 408, 4-bit palette): a region mask the editor's shaders colour at run time.
  black   background (the level history)
  red     the cabinet figure (x 83-241, y 12-394) and the eight knob discs (54 px across)
  green   2-pixel outlines, inner rings, and each control's name under its disc
  blue    solid drop shadows, 4 px down and right
  magenta title lettering and plug emblem in the cabinet, loudspeaker on the Monitor disc

txt.png (168 x 16, 1-bit): the 21 value-label glyphs "0123456789kHzOffmsdB-", 8 x 16 each,
taken from Debian's VGA console font (console-setup-linux, GPL-2+).

Usage: make_editor_art.py BASE.png TXT.png
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_font_atlas import FONTS, read_psf  # noqa: E402

W, H = 322, 408
BLACK, RED, GREEN, BLUE, MAGENTA = range(5)
PALETTE = [0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 255]
LABELCHARS = "0123456789kHzOffmsdB-"
NAMES = ["FREQUENCY", "THRESHOLD", "ATTACK", "RELEASE", "LOWPASS", "MONITOR", "DRY", "WET"]
TITLE_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def knob_centre(i):
    return 37 + 248 * (i // 4), 46 + 100 * (i % 4)


def vga_glyphs():
    _, _, glyphs = read_psf(FONTS[0])
    return glyphs


def glyph_pixels(glyphs, ch):
    rows = glyphs[ch]
    return [(x, y) for y in range(16) for x in range(8) if rows[y] & (0x80 >> x)]


def disc(cx, cy, radius):
    """Pixels whose centres lie within radius of (cx, cy)."""
    r = int(radius) + 1
    return {(x, y) for y in range(cy - r, cy + r) for x in range(cx - r, cx + r)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius}


def ring(cx, cy, outer, width=2):
    return disc(cx, cy, outer) - disc(cx, cy, outer - width)


def rounded_rect(x0, y0, x1, y1, radius):
    """Pixels x0..x1, y0..y1 inclusive with rounded corners."""
    out = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            cx = min(max(x + 0.5, x0 + radius), x1 + 1 - radius)
            cy = min(max(y + 0.5, y0 + radius), y1 + 1 - radius)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                out.add((x, y))
    return out


def text_pixels(glyphs, text, left, top):
    out = set()
    for i, ch in enumerate(text):
        out |= {(left + 8 * i + x, top + y) for x, y in glyph_pixels(glyphs, ch)}
    return out


def title_pixels(text, box):
    """The title in the largest bold size that fits box (x0, y0, x1, y1), centred, unsmoothed."""
    x0, y0, x1, y1 = box
    for size in range(40, 6, -1):
        font = ImageFont.truetype(TITLE_FONT, size)
        l, t, r, b = font.getbbox(text)
        if r - l <= x1 - x0 + 1 and b - t <= y1 - y0 + 1:
            break
    layer = Image.new("1", (W, H), 0)
    draw = ImageDraw.Draw(layer)
    draw.fontmode = "1"
    left = x0 + (x1 - x0 + 1 - (r - l)) // 2 - l
    top = y0 + (y1 - y0 + 1 - (b - t)) // 2 - t
    draw.text((left, top), text, font=font, fill=1)
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if layer.getpixel((x, y))}


def polygon_pixels(points):
    layer = Image.new("1", (W, H), 0)
    ImageDraw.Draw(layer).polygon(points, fill=1)
    return {(x, y) for y in range(H) for x in range(W) if layer.getpixel((x, y))}


def plug_emblem():
    """A mains plug with its cable, inside x 137-179, y 197-239."""
    body = rounded_rect(144, 211, 172, 228, 4)
    prongs = rounded_rect(150, 198, 154, 211, 1) | rounded_rect(162, 198, 166, 211, 1)
    cable = rounded_rect(155, 228, 161, 233, 1) | rounded_rect(155, 233, 178, 238, 2)
    return body | prongs | cable


def loudspeaker():
    """A loudspeaker with two sound waves, inside x 272-296, y 133-158."""
    magnet = rounded_rect(273, 141, 277, 150, 1)
    cone = polygon_pixels([(277, 141), (285, 134), (285, 157), (277, 150)])
    waves = set()
    for outer in (6, 10):
        waves |= {(x, y) for x, y in ring(286, 146, outer, 2) if x >= 288 and 134 <= y <= 157}
    return magnet | cone | waves


def draw_base(path):
    glyphs = vga_glyphs()
    image = [[BLACK] * W for _ in range(H)]

    def paint(pixels, colour):
        for x, y in pixels:
            if 0 <= x < W and 0 <= y < H:
                image[y][x] = colour

    shapes, outlines, fills, details = [], [], [], []

    # The cabinet: red exactly over rows 12..394 (the meter's scale) and columns 83..241.
    cabinet = rounded_rect(83, 12, 241, 394, 18)
    cabinet_outline = rounded_rect(81, 10, 243, 396, 20) - cabinet
    shapes.append(cabinet | cabinet_outline)
    fills.append(cabinet)
    outlines.append(cabinet_outline)
    # Tweeter and woofer rings and four screws, drawn in the outline colour inside the cabinet.
    details.append(ring(162, 76, 44) | ring(162, 76, 20) | ring(162, 318, 62) | ring(162, 318, 30))
    for sx, sy in ((97, 26), (227, 26), (97, 380), (227, 380)):
        details.append(disc(sx, sy, 3))

    for i, name in enumerate(NAMES):
        cx, cy = knob_centre(i)
        face = disc(cx, cy, 27)
        edge = disc(cx, cy, 29) - face
        lettering = text_pixels(glyphs, name, cx - 4 * len(name), cy + 33)
        shapes += [face | edge, lettering]
        fills.append(face)
        outlines += [edge, lettering]

    shadow = set()
    for shape in shapes:
        shadow |= {(x + 4, y + 4) for x, y in shape}
    taken = set().union(*shapes)
    paint(shadow - taken, BLUE)
    for f in fills:
        paint(f, RED)
    for o in outlines + details:
        paint(o, GREEN)
    paint(title_pixels("OKAVEL", (137, 150, 205, 186)), MAGENTA)
    paint(plug_emblem(), MAGENTA)
    paint(loudspeaker(), MAGENTA)

    out = Image.new("P", (W, H))
    out.putpalette(PALETTE)
    out.putdata([c for row in image for c in row])
    out.save(path, bits=4, optimize=True)


def draw_labels(path):
    glyphs = vga_glyphs()
    strip = Image.new("L", (8 * len(LABELCHARS), 16), 0)
    for i, ch in enumerate(LABELCHARS):
        for x, y in glyph_pixels(glyphs, ch):
            strip.putpixel((8 * i + x, y), 255)
    for y in range(16):
        strip.putpixel((strip.width - 1, y), 0)  # a character outside the table samples this blank column
    strip.convert("1").save(path, optimize=True)


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else "base.png"
    txt = sys.argv[2] if len(sys.argv) > 2 else "txt.png"
    draw_base(base)
    draw_labels(txt)
    print(f"wrote {base} and {txt}")


if __name__ == "__main__":
    main()
