#!/usr/bin/env python3
"""Draws the application icon in the hicolor theme's sizes from the editor's artwork.

The icon is the cabinet figure of resources/base.png (the region mask the editor's shaders
colour), in the colours the editor gives it when lit: a near-black body, white outlines,
rings, screws and lettering, with its black drop shadow, on a transparent square. The
artwork's lines are 2 px wide: for the small sizes they are widened first, so that they
come out about a pixel wide instead of fading into the body (at 16 px, half a pixel:
wider would fill the body).

The Windows app's icon is the same drawing in one .ico file, one image for each size
Windows shows, so that each is drawn at its size rather than scaled down by Windows.

Usage: make_icons.py BASE.png OUTDIR
  writes OUTDIR/NxN/apps/okavel.png for each size
       make_icons.py --ico BASE.png FILE.ico
  writes FILE.ico with the sizes of ICO_SIZES
"""
import os
import sys

from PIL import Image, ImageFilter

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# Windows' own sizes (small and large icons, Explorer's views at 100-200 % scale).
ICO_SIZES = [16, 24, 32, 48, 64, 128, 256]
NAME = "okavel"
# The cabinet and its outline span x 81-243, y 10-396; the shadow adds 4 px down and right.
CABINET = (81, 10, 248, 401)
# Mask colour index (black, red, green, blue, magenta) -> RGBA: what the editor shows.
COLOURS = [(0, 0, 0, 0), (20, 20, 20, 255), (255, 255, 255, 255), (0, 0, 0, 255), (255, 255, 255, 255)]


def cabinet(base_path):
    base = Image.open(base_path)
    if base.mode != "P":
        sys.exit(f"make_icons.py: {base_path} is not the editor's palette mask")
    return base.crop(CABINET)


def figure(mask, scale):
    """The mask in the editor's colours, its white lines widened to about 1 / scale px (12 at most)."""
    widen = min(11, max(1, round(1 / scale) - 1) | 1)
    white = Image.new("L", mask.size)
    white.putdata([255 if COLOURS[i][:3] == (255, 255, 255) else 0 for i in mask.getdata()])
    white = white.filter(ImageFilter.MaxFilter(widen))
    out = Image.new("RGBA", mask.size)
    out.putdata([COLOURS[2] if w and i else (COLOURS[i] if i < len(COLOURS) else COLOURS[0])
                 for i, w in zip(mask.getdata(), white.getdata())])
    return out


def icon(mask, size):
    scale = size / max(mask.size)
    art = figure(mask, scale)
    w, h = max(1, round(art.width * scale)), max(1, round(art.height * scale))
    square = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    square.paste(art.resize((w, h), Image.LANCZOS), ((size - w) // 2, (size - h) // 2))
    return square


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--ico":
        mask = cabinet(sys.argv[2])
        images = [icon(mask, size) for size in ICO_SIZES]
        # Pillow takes each size from the image of that size, scaling none.
        images[-1].save(sys.argv[3], format="ICO", sizes=[(s, s) for s in ICO_SIZES], append_images=images[:-1])
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    mask = cabinet(sys.argv[1])
    for size in SIZES:
        folder = os.path.join(sys.argv[2], f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon(mask, size).save(os.path.join(folder, NAME + ".png"), optimize=True)


if __name__ == "__main__":
    main()
