#!/usr/bin/python3
"""Draws the README's and the user guide's sound pictures with the real renderer.

usage: tools/make_pictures.py OKAVEL_RENDER OUTDIR

  before-after.png       the demo loop (tools/make_demo_loop.py) through Okavel at its
                         defaults: okavel-render's own plot
  control-<id>.png       what one control does: the same hits rendered at two or three
                         settings, one lane each: the sub alone (Dry 0) in colour over the
                         input in grey, against an amplitude scale in dBFS

Everything is generated here (the hits come from the demo loop's own kick and hat), so
the pictures change only when what Okavel does changes; tests/docs checks they are current.
The editor's picture comes from the editor itself (tools/make_pictures.sh).
"""
import math
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo_loop  # noqa: E402
import measure_hits  # noqa: E402
from measure_hits import readwav  # noqa: E402

RATE = 44100
# 800 pixels: shown at their own size in the README's and the guide's column, not shrunk.
WIDTH = 800
COLOURS = [(255, 255, 255), (255, 170, 40), (80, 200, 255)]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # fonts-dejavu-core
GREY, GRID, INPUT = (150, 150, 150), (45, 45, 45), (75, 75, 75)
# The amplitude scale's lines, in dBFS, drawn at both signs of the waveform.
SCALE_DB = [0, -6, -12]

# Each control's picture: the hits it is drawn on, the seconds shown, then (label,
# okavel-render arguments) per setting. Every render also has --dry 0, so what is drawn is
# what Okavel adds; the other controls stay at their defaults.
CONTROLS = {
    "freq": ("kick", 0.4, [("Frequency 30 Hz", ["--freq", "30hz"]), ("55 Hz", ["--freq", "55hz"]), ("90 Hz", ["--freq", "90hz"])]),
    "threshold": ("three kicks", 2.4, [("Threshold off", ["--threshold", "off"]), ("Threshold \u221230 dB", ["--threshold", "-30db"]),
                                  ("Threshold \u221212 dB", ["--threshold", "-12db"])]),
    "attack": ("kick", 1.2, [("Attack 50 ms", ["--attack", "50ms"]), ("200 ms", ["--attack", "200ms"]), ("500 ms", ["--attack", "500ms"])]),
    "release": ("kick", 1.2, [("Release 150 ms", ["--release", "150ms"]), ("600 ms", ["--release", "600ms"]),
                         ("1500 ms", ["--release", "1500ms"])]),
    "lowpass": ("kick and hats", 1.6, [("Sidechain lowpass off", ["--lowpass", "off"]), ("150 Hz", ["--lowpass", "150hz"])]),
}
SECONDS = {"kick": 1.2, "three kicks": 2.4, "kick and hats": 1.6}


def hits(kind):
    """The input for a picture, mono, from the demo loop's own instruments."""
    random.seed(174)
    length = int(SECONDS[kind] * RATE)
    if kind == "kick":
        starts = [(0.05, 1.0)]
    elif kind == "three kicks":
        starts = [(0.05, 1.0), (0.85, 0.25), (1.65, 0.06)]  # 0, -12 and -24 dB
    else:
        starts = [(0.05, 1.0)]
    hats = [0.45 + 0.125 * i for i in range(9)] if kind == "kick and hats" else []
    out, previous = [], 0.0
    for i in range(length):
        t = i / RATE
        noise = random.uniform(-1.0, 1.0)
        v = sum(level * make_demo_loop.kick(t - at) for at, level in starts)
        v += sum(3.0 * make_demo_loop.hat(t - at, noise, previous) for at in hats)
        previous = noise
        out.append(0.8 * v)
    return out


def writewav(path, samples):
    measure_hits.writewav(path, samples, RATE)


def columns(samples, width):
    """The highest and lowest sample under each pixel column."""
    per = len(samples) / width
    result = []
    for x in range(width):
        chunk = samples[int(x * per):max(int((x + 1) * per), int(x * per) + 1)]
        result.append((max(chunk), min(chunk)))
    return result


def time_step(seconds):
    """The spacing of the time labels: a round step giving at most seven of them."""
    return next(step for step in (0.1, 0.2, 0.5, 1.0) if seconds / step <= 6 + 1e-9)


def write(d, at, text, colour, font, anchor):
    """Draws text that lies wholly in the picture: a label cut at an edge is a fault."""
    box = d.textbbox(at, text, font=font, anchor=anchor)
    width, height = d.im.size
    if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
        raise SystemExit(f"make_pictures.py: {text!r} at {box} falls outside the {width} x {height} picture")
    d.text(at, text, fill=colour, font=font, anchor=anchor)


def draw(path, source, renders, seconds):
    """One lane per setting: the input in grey behind what Okavel adds, in colour, against
    an amplitude scale in dBFS, with the setting named above its lane."""
    left, right = 56, 24  # the scale's labels; room for half the last time label
    header, lane, axis = 24, 120, 34
    plot = WIDTH - left - right
    image = Image.new("RGB", (WIDTH, (header + lane) * len(renders) + axis), (0, 0, 0))
    d = ImageDraw.Draw(image)
    font, small = ImageFont.truetype(FONT, 16), ImageFont.truetype(FONT, 13)
    shown = int(seconds * RATE)
    for n, (label, samples) in enumerate(renders):
        top = n * (header + lane) + header
        middle, half = top + lane // 2, lane // 2 - 4

        def y(v):
            return middle - max(-1.0, min(1.0, v)) * half

        for db in SCALE_DB:
            amplitude = 10 ** (db / 20)
            for sign in (1, -1):
                d.line([(left, y(sign * amplitude)), (left + plot - 1, y(sign * amplitude))], fill=GRID)
                text = "0" if db == 0 else f"\u2212{-db}"
                write(d, (left - 8, y(sign * amplitude)), text, GREY, small, "rm")
        d.line([(left, middle), (left + plot - 1, middle)], fill=GRID)
        for x, (high, low) in enumerate(columns(source[:shown], plot)):
            d.line([(left + x, y(high)), (left + x, y(low))], fill=INPUT)
        colour = COLOURS[n % len(COLOURS)]
        for x, (high, low) in enumerate(columns(samples[:shown], plot)):
            d.line([(left + x, y(high)), (left + x, y(low))], fill=colour)
        write(d, (left, top - 4), label, colour, font, "ls")
        if n == 0:
            write(d, (left - 8, top - 4), "dBFS", GREY, small, "rs")
    # A tick every 100 ms along the bottom, a label at round steps.
    axis_top = image.height - axis + 4
    step = time_step(seconds)
    for i in range(int(round(seconds * 10)) + 1):
        t = i / 10
        tx = left + min(int(t / seconds * plot), plot - 1)
        labelled = abs(t / step - round(t / step)) < 1e-6
        d.line([(tx, axis_top), (tx, axis_top + (8 if labelled else 4))], fill=GREY)
        if labelled:
            write(d, (tx, axis_top + 10), f"{t:g} s", GREY, small, "mt")
    image.save(path, optimize=False)


def render(renderer, source, output, arguments):
    subprocess.run([renderer, source, output, "--quiet", "--overwrite"] + arguments, check=True)
    samples, _ = readwav(output)
    return samples


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    renderer, outdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        loop = os.path.join(work, "demo-loop.wav")
        subprocess.run([sys.executable, make_demo_loop.__file__, loop], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([renderer, loop, os.path.join(work, "demo-okavel.wav"), "--quiet", "--overwrite", "--plot",
                        os.path.join(outdir, "before-after.png")], check=True, cwd=work)

        for control, (kind, shown, settings) in CONTROLS.items():
            source = os.path.join(work, kind.replace(" ", "-") + ".wav")
            samples = hits(kind)
            writewav(source, samples)
            renders = [(label, render(renderer, source, os.path.join(work, "out.wav"), ["--dry", "0"] + arguments))
                       for label, arguments in settings]
            draw(os.path.join(outdir, f"control-{control}.png"), samples, renders, shown)
    print(sys.argv[2])


if __name__ == "__main__":
    main()
