#!/usr/bin/python3
"""Draws the README's and the user guide's sound pictures with the real renderer.

usage: tools/make_pictures.py OKAVEL_RENDER OUTDIR

  before-after.png       the demo loop (tools/make_demo_loop.py) through Okavel at its
                         defaults: okavel-render's own plot
  control-<id>.png       what one control does: the same hits rendered at two or three
                         settings, one lane each: the sub alone (Dry 0) in colour over the
                         input in grey

Everything is generated here (the hits come from the demo loop's own kick and hat), so
the pictures change only when what Okavel does changes; tests/docs checks they are current.
The editor's picture comes from the editor itself (tools/make_pictures.sh).
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo_loop  # noqa: E402
from measure_hits import readwav  # noqa: E402

RATE = 44100
WIDTH, HEIGHT = 640, 150
COLOURS = [(255, 255, 255), (255, 170, 40), (80, 200, 255)]

# Each control's picture: the hits it is drawn on, the seconds shown, then (label,
# okavel-render arguments) per setting. Every render also has --dry 0, so what is drawn is
# what Okavel adds; the other controls stay at their defaults.
CONTROLS = {
    "freq": ("kick", 0.4, [("Frequency 30 Hz", ["--freq", "30hz"]), ("55 Hz", ["--freq", "55hz"]), ("90 Hz", ["--freq", "90hz"])]),
    "threshold": ("three kicks", 2.4, [("Threshold off", ["--threshold", "off"]), ("Threshold -30 dB", ["--threshold", "-30db"]),
                                  ("Threshold -12 dB", ["--threshold", "-12db"])]),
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
    data = struct.pack(f"<{len(samples)}f", *samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, RATE, RATE * 4, 4, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def columns(samples, width):
    """The highest and lowest sample under each pixel column."""
    per = len(samples) / width
    result = []
    for x in range(width):
        chunk = samples[int(x * per):max(int((x + 1) * per), int(x * per) + 1)]
        result.append((max(chunk), min(chunk)))
    return result


def draw(path, source, renders, seconds):
    """One lane per setting: the input in grey behind what Okavel adds, in colour."""
    lane, top = 54, 4
    image = Image.new("RGB", (WIDTH, top + lane * len(renders) + 12), (0, 0, 0))
    d = ImageDraw.Draw(image)
    font = ImageFont.load_default()
    shown = int(seconds * RATE)
    for n, (label, samples) in enumerate(renders):
        middle, scale = top + n * lane + lane // 2, lane // 2 - 3

        def y(v):
            return middle - max(-1.0, min(1.0, v)) * scale

        for x, (high, low) in enumerate(columns(source[:shown], WIDTH)):
            d.line([(x, y(high)), (x, y(low))], fill=(60, 60, 60))
        colour = COLOURS[n % len(COLOURS)]
        for x, (high, low) in enumerate(columns(samples[:shown], WIDTH)):
            d.line([(x, y(high)), (x, y(low))], fill=colour)
        d.rectangle([(2, top + n * lane), (6 + d.textlength(label, font=font), top + n * lane + 12)], fill=(0, 0, 0))
        d.text((4, top + n * lane + 1), label, fill=colour, font=font)
    # A tick every 100 ms along the bottom, longer each second.
    bottom = image.height - 1
    for i in range(int(seconds * 10) + 1):
        tx = min(int(i / 10 / seconds * WIDTH), WIDTH - 1)
        d.line([(tx, bottom - (7 if i % 10 == 0 else 3)), (tx, bottom)], fill=(140, 140, 140))
    d.text((WIDTH - 4 - d.textlength(f"{seconds:g} s", font=font), bottom - 18), f"{seconds:g} s", fill=(140, 140, 140), font=font)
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
