#!/usr/bin/env python3
"""Checks a screenshot of a host window that shows Okavel's editor.

Finds the editor inside the window (hosts add title bars, menus and borders) by matching the
outlines of base.png, which the editor draws white, then checks what the default state must
show: outlines white and shadows black, the Monitor switch off (white loudspeaker on a dark
disc, the meter at rest) and Frequency's label "51Hz" (or LABEL) drawn with the glyphs of
txt.png. With --drawn only the outlines and shadows are checked: the editor is drawn at that
scale, whatever state it shows.

Usage: checkeditor.py SCREENSHOT.png BASE.png TXT.png SCALE [LABEL | --drawn]
Prints what it found; exits 1 when a check fails.
"""
import sys

from PIL import Image

GREEN, BLUE, MAGENTA, RED = (0, 255, 0), (0, 0, 255), (255, 0, 255), (255, 0, 0)
# The glyphs of txt.png in order, 8 x 16 each (plugin/editorlayout.h: labelglyphs).
LABELGLYPHS = "0123456789kHzOffmsdB-"


def brightness(pixel):
    return sum(pixel[:3]) / 3


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    base = Image.open(sys.argv[2]).convert("RGB")
    glyphs = Image.open(sys.argv[3]).convert("L")
    scale = float(sys.argv[4])
    drawnonly = sys.argv[5:] == ["--drawn"]
    label = sys.argv[5] if len(sys.argv) > 5 and not drawnonly else "51Hz"

    def at(x, y):
        """Screen position of the centre of interface pixel (x, y)."""
        return int((x + 0.5) * scale), int((y + 0.5) * scale)

    regions = {}
    for y in range(base.height):
        for x in range(base.width):
            regions.setdefault(base.getpixel((x, y)), []).append((x, y))
    outline = regions[GREEN][::9]
    width, height = int(322 * scale), int(408 * scale)
    if shot.width < width or shot.height < height:
        print(f"window {shot.size} is smaller than the editor {width}x{height}")
        return 1

    pixels = shot.load()

    def fraction(points, test, ox, oy):
        hits = 0
        for x, y in points:
            sx, sy = at(x, y)
            hits += test(pixels[ox + sx, oy + sy])
        return hits / len(points)

    white = lambda p: brightness(p) > 200  # noqa: E731
    dark = lambda p: brightness(p) < 40  # noqa: E731
    best = max(((fraction(outline[::4], white, ox, oy), ox, oy)
                for oy in range(0, shot.height - height + 1) for ox in range(0, shot.width - width + 1)))
    _, ox, oy = best
    checks = {
        "outlines white": fraction(outline, white, ox, oy) >= 0.97,
        "shadows black": fraction(regions[BLUE][::5], dark, ox, oy) >= 0.97,
    }

    if drawnonly:
        return report(checks, ox, oy, shot, scale)

    # The Monitor disc (centre 285, 146), switched off: its loudspeaker white, its face dark.
    speaker = [(x, y) for x, y in regions[MAGENTA] if x > 250]
    face = [(x, y) for x, y in regions[RED] if (x - 285) ** 2 + (y - 146) ** 2 < 26 ** 2 and y > 160]
    checks["loudspeaker white"] = fraction(speaker, white, ox, oy) >= 0.95
    checks["switch off"] = fraction(face, dark, ox, oy) >= 0.95

    # The label centred on Frequency (37, 46) in 8 x 16 cells: for "51Hz" the cell of "5"
    # starts at x 21, y 38.
    shown = True
    for i, char in enumerate(label):
        glyph = 8 * LABELGLYPHS.index(char)
        left = 37 - 4 * len(label) + 8 * i
        expected = [(x, y) for y in range(16) for x in range(8) if glyphs.getpixel((glyph + x, y)) > 127]
        blank = [(x, y) for y in range(16) for x in range(8) if glyphs.getpixel((glyph + x, y)) <= 127]
        shown = (shown and (not expected or fraction([(left + x, 38 + y) for x, y in expected], white, ox, oy) >= 0.95)
                 and fraction([(left + x, 38 + y) for x, y in blank], dark, ox, oy) >= 0.95)
    checks[f"label {label}"] = shown

    return report(checks, ox, oy, shot, scale)


def report(checks, ox, oy, shot, scale):
    print(f"editor at {ox},{oy} in a {shot.width}x{shot.height} window at scale {scale}: "
          + ", ".join(f"{name} {'ok' if ok else 'FAILED'}" for name, ok in checks.items()))
    return 0 if all(checks.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
