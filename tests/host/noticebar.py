#!/usr/bin/env python3
"""Measures the Standalone window's notice bar in a capture of the window.

JUCE paints the bar light goldenrod yellow (250, 250, 210) across the window's top, above the
editor, with a darker line at its bottom and its text in black. Prints "bar HEIGHT lines
COUNT": the bar's rows, its bottom line included (0 when there is no bar), and the lines of
text in it, told apart by the rows without dark pixels between them.

Usage: noticebar.py CAPTURE.png
"""
import sys

from PIL import Image

YELLOW = (250, 250, 210)


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    # Column 2 lies inside the window's frame and left of the label's text; the label takes
    # the bar's left part, the Settings button its right end.
    edge, left, right = 2, 4, max(5, shot.width - 90)
    rows = [y for y in range(shot.height) if shot.getpixel((edge, y)) == YELLOW]
    if not rows:
        print("bar 0 lines 0")
        return
    top = bottom = rows[0]
    while bottom + 1 < shot.height and shot.getpixel((edge, bottom + 1)) == YELLOW:
        bottom += 1
    bottom += 1  # the bar's darker bottom line
    inked = [any(sum(shot.getpixel((x, y))) < 300 for x in range(left, right)) for y in range(top, bottom)]
    lines = sum(1 for i, ink in enumerate(inked) if ink and (i == 0 or not inked[i - 1]))
    print(f"bar {bottom - top + 1} lines {lines}")


if __name__ == "__main__":
    main()
