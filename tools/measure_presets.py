#!/usr/bin/env python3
"""Measures the factory presets' levels on the reference material, with okavel-render.

usage: tools/measure_presets.py OKAVEL_RENDER            prints the table
       tools/measure_presets.py OKAVEL_RENDER --check GUIDE.md
                                                         compares it with the guide's

The material is tools/make_reference_signals.py's: a kick-and-bass loop, an 808 every 2 s
and held bass notes, each peaking at -3 dBFS. Each preset renders each signal twice: as it
is, and with Dry 0, the sub alone. The table gives, per signal and preset:
  peak, RMS      of the input and of the output (dBFS)
  sub vs dry     the sub's RMS against the RMS of the dry part of the output (the input
                 scaled by Dry), in dB: how far the sub stands above or under the track
  tail           how long the sub rings on once the track stops: from the moment the
                 input falls 20 dB under its peak for the last time until the sub has
                 fallen 20 dB under the level it had then (levels in 10 ms windows)

--check measures again and fails (exit 1) when a figure differs from the guide's table by
more than 0.2 dB or 10 ms, or when the gain staging breaks: on each signal the presets'
output peaks must lie within 2 dB of one another, and none may be more than 3 dB above the
input's peak (the defaults, measured for comparison, are held to neither). Pure Python: no numpy, so it runs wherever the project builds.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_reference_signals  # noqa: E402

SIGNALS = {"loop": "kick-and-bass loop", "808": "808 every 2 s", "bass": "held bass notes"}
TABLE_START = "<!-- preset levels: tools/measure_presets.py -->"
TABLE_END = "<!-- end of preset levels -->"
DEFAULTS = "(defaults)"  # no preset: the twenty programs' values, for comparison
WINDOW = 0.01
TOLERANCE_DB, TOLERANCE_MS = 0.2, 10.0
MOST_ABOVE_INPUT_DB, SPREAD_DB = 3.0, 2.0


def readwav(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif tag == b"data":
            samples = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32 or fmt[1] != 1:
        raise SystemExit(f"{path}: expected mono 32-bit float samples")
    return struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4]), fmt[2]


def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def peak(x):
    return max(map(abs, x))


def rms(x):
    return math.sqrt(math.fsum(v * v for v in x) / len(x))


def windows(x, rate):
    """The peak of each 10 ms window: longer than half a cycle of the lowest sub."""
    n = int(rate * WINDOW)
    return [max(map(abs, x[i:i + n])) for i in range(0, len(x) - n + 1, n)]


def tail(x, sub, rate):
    """Milliseconds the sub takes, after the input last falls 20 dB under its peak, to fall
    20 dB under the level it had at that moment; 0 when it is silent by then."""
    track, ring = windows(x, rate), windows(sub, rate)
    floor = max(track) * 0.1
    stop = max(i for i, v in enumerate(track) if v >= floor) + 1
    if stop >= len(ring) or ring[stop] == 0.0:
        return 0.0
    end = next((i for i in range(stop, len(ring)) if ring[i] < ring[stop] * 0.1), len(ring))
    return (end - stop) * WINDOW * 1000


def presets(render):
    """{file name: name} of the factory presets, as okavel-render lists them."""
    lines = subprocess.run([render, "--list-presets"], check=True, capture_output=True, text=True).stdout.splitlines()
    return dict(re.split(r"\s{2,}", line.strip())[:2] for line in lines if line.strip())


def renderwith(render, source, out, *args):
    subprocess.run([render, source, out, "--quiet", "--overwrite", *args], check=True)
    return readwav(out)[0]


def measure(render, folder):
    """{(signal, preset): figures} for every signal and factory preset."""
    paths = make_reference_signals.write(folder)
    out = os.path.join(folder, "out.wav")
    table = {}
    for signal, path in paths.items():
        x, rate = readwav(path)
        for file, preset in [(None, DEFAULTS)] + list(presets(render).items()):
            chosen = [] if file is None else ["--preset", file]
            y = renderwith(render, path, out, *chosen)
            sub = renderwith(render, path, out, *chosen, "--dry", "0")
            dry = [a - b for a, b in zip(y, sub)]
            table[(signal, preset)] = {
                "peak in": db(peak(x)),
                "peak out": db(peak(y)),
                "RMS in": db(rms(x)),
                "RMS out": db(rms(y)),
                "sub vs dry": db(rms(sub)) - db(rms(dry)) if rms(dry) > 0 else float("inf"),
                "tail": tail(x, sub, rate),
            }
    return table


COLUMNS = ["peak in", "peak out", "RMS in", "RMS out", "sub vs dry", "tail"]


def fmt(column, value):
    if column == "tail":
        return f"{value:.0f} ms"
    if math.isinf(value):
        return "−∞" if value < 0 else "∞"
    return f"{value:+.1f}".replace("-", "−")


def markdown(table):
    lines = ["| signal | preset | " + " | ".join(COLUMNS) + " |", "|---|---|" + "---|" * len(COLUMNS)]
    for (signal, preset), figures in table.items():
        lines.append(f"| {SIGNALS[signal]} | {preset} | " + " | ".join(fmt(c, figures[c]) for c in COLUMNS) + " |")
    return "\n".join(lines)


def parse(text):
    """The guide's table back as {(signal, preset): figures}."""
    inside = text.split(TABLE_START, 1)[1].split(TABLE_END, 1)[0]
    names = {v: k for k, v in SIGNALS.items()}
    table = {}
    for line in inside.strip().splitlines()[2:]:
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        figures = {}
        for column, cell in zip(COLUMNS, cells[2:]):
            cell = cell.replace("−", "-").replace(" ms", "")
            figures[column] = float(cell.replace("∞", "inf"))
        table[(names[cells[0]], cells[1])] = figures
    return table


def problems(table, expected=None):
    found = []
    for signal in SIGNALS:
        rows = {p: f for (s, p), f in table.items() if s == signal and p != DEFAULTS}
        peaks = [f["peak out"] for f in rows.values()]
        if max(peaks) - min(peaks) > SPREAD_DB:
            found.append(f"{signal}: output peaks from {min(peaks):.1f} to {max(peaks):.1f} dBFS, more than {SPREAD_DB} dB apart")
        for preset, f in rows.items():
            if f["peak out"] - f["peak in"] > MOST_ABOVE_INPUT_DB:
                found.append(f"{signal}, {preset}: output peak {f['peak out']:.1f} dBFS, more than {MOST_ABOVE_INPUT_DB} dB over the input's")
    if expected is not None:
        if set(expected) != set(table):
            found.append(f"the guide's table has rows {sorted(expected)}, the measurement {sorted(table)}")
        for key in set(expected) & set(table):
            for column in COLUMNS:
                want, got = expected[key][column], table[key][column]
                tolerance = TOLERANCE_MS if column == "tail" else TOLERANCE_DB
                if not (want == got or abs(want - got) <= tolerance):
                    found.append(f"{key[0]}, {key[1]}: {column} measures {fmt(column, got)}, the guide says {fmt(column, want)}")
    return found


def main(args):
    if len(args) not in (1, 3) or (len(args) == 3 and args[1] != "--check"):
        raise SystemExit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        table = measure(args[0], folder)
    print(markdown(table))
    expected = None
    if len(args) == 3:
        with open(args[2], encoding="utf-8") as f:
            expected = parse(f.read())
    found = problems(table, expected)
    for line in found:
        print("FAILED: " + line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
