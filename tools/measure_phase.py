#!/usr/bin/python3
"""Measures how the sub's phase against an 808 changes the sound, with the real renderer.

usage: tools/measure_phase.py OKAVEL_RENDER [PRESET]

The input is four synthesised 808 hits a second apart (120 beats a minute, half notes),
tuned to 45 Hz as the Long 808 tail preset (the default PRESET) is: at 45 Hz a second is a
whole number of the sub's cycles, so the sub meets every hit at the same point of its cycle.
It is rendered at --phase 0, 0.25, 0.5 and 0.75, then with the input's polarity flipped,
with Frequency nudged, with longer attacks, and with the hits 0.75 s apart (where the sub
meets each hit at another point of its cycle), and for each render it prints:
  rms          the output's level, RMS over the whole file, in dBFS
  peak         the output's peak, in dBFS
  correlation  between the sub alone (the same render with Dry 0) and the input's low end
               (below 150 Hz, filtered without phase shift), from each hit to the next (a
               second at most): near +1 the sub adds to the 808, near -1 it cancels it;
               the lowest and highest over the four hits
Pure Python: no numpy, so it runs wherever the project builds.
"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_hits  # noqa: E402
from measure_hits import readwav  # noqa: E402

RATE = 44100
LENGTH = 4.6
# A second apart: the sub meets each hit at one point of its cycle. 0.75 s apart (quarter
# notes at 80 beats a minute) it moves on by three quarters of a cycle from hit to hit.
ALIGNED = [0.05 + k for k in range(4)]
DRIFTING = [0.05 + 0.75 * k for k in range(4)]


def eight_o_eight(t):
    """A 45 Hz 808-style hit: a fall from 110 Hz in the first tens of milliseconds, then a
    long tail that takes about a second to fall 20 dB."""
    if t < 0:
        return 0.0
    phase = 2 * math.pi * (45 * t + (110 - 45) * 0.015 * (1 - math.exp(-t / 0.015)))
    return 0.5 * math.exp(-t / 0.45) * math.sin(phase) * min(1.0, t / 0.002)


def hits(starts, polarity):
    return [polarity * sum(eight_o_eight(i / RATE - at) for at in starts) for i in range(int(LENGTH * RATE))]


def writewav(path, samples):
    measure_hits.writewav(path, samples, RATE)


def zero_phase_lowpass(x, cutoff=150.0):
    """Two one-pole stages forward, then the same backward: no phase shift at the sub."""
    forward = measure_hits.lowpassed(x, RATE, cutoff)
    return measure_hits.lowpassed(forward[::-1], RATE, cutoff)[::-1]


def correlation(a, b):
    ab = sum(p * q for p, q in zip(a, b))
    aa = sum(p * p for p in a)
    bb = sum(q * q for q in b)
    return ab / math.sqrt(aa * bb) if aa > 0 and bb > 0 else float("nan")


def dbfs(value):
    return 20 * math.log10(value) if value > 0 else float("-inf")


def render(renderer, source, work, arguments):
    out = os.path.join(work, "out.wav")
    subprocess.run([renderer, source, out, "--quiet", "--overwrite"] + arguments, check=True)
    return readwav(out)[0]


class Result:
    def __init__(self, label, rms, peak, per_hit):
        self.label, self.rms, self.peak, self.per_hit = label, rms, peak, per_hit

    def line(self):
        return (f"{self.label:34s} {self.rms:6.1f} {self.peak:6.1f}   "
                f"{min(self.per_hit):+.2f} to {max(self.per_hit):+.2f}")


def measure(renderer, preset, work, label, arguments, polarity=1.0, starts=ALIGNED):
    source = os.path.join(work, f"808-{polarity:+.0f}-{starts[1]:g}.wav")
    if not os.path.exists(source):
        writewav(source, hits(starts, polarity))
    low = zero_phase_lowpass(readwav(source)[0])
    common = ["--preset", preset] + arguments
    output = render(renderer, source, work, common)
    sub = render(renderer, source, work, common + ["--dry", "0"])
    per_hit = []
    for at, until in zip(starts, starts[1:] + [LENGTH]):
        start, end = int(at * RATE), int(min(until, at + 1.0) * RATE)
        per_hit.append(correlation(sub[start:end], low[start:end]))
    return Result(label, dbfs(math.sqrt(sum(v * v for v in output) / len(output))), dbfs(max(abs(v) for v in output)), per_hit)


def cases():
    """(label, okavel-render arguments, input polarity, hit starts) of every render measured."""
    found = [(f"--phase {p}", ["--phase", p], 1.0, ALIGNED) for p in ("0", "0.25", "0.5", "0.75")]
    found += [(f"polarity flipped, --phase {p}", ["--phase", p], -1.0, ALIGNED) for p in ("0", "0.5")]
    found += [(f"--freq {f}hz, --phase {p}", ["--freq", f + "hz", "--phase", p], 1.0, ALIGNED)
              for f in ("44", "46", "41.2") for p in ("0", "0.5")]
    found += [(f"--attack {a}ms, --phase {p}", ["--attack", a + "ms", "--phase", p], 1.0, ALIGNED)
              for a in ("100", "200") for p in ("0", "0.5")]
    found.append(("hits 0.75 s apart, --phase 0", ["--phase", "0"], 1.0, DRIFTING))
    return found


def measure_all(renderer, preset=None):
    """{label: Result} for every case, and the input's (RMS, peak) in dBFS."""
    here = os.path.dirname(os.path.abspath(__file__))
    preset = preset or os.path.join(here, "..", "resources", "presets", "long-808-tail.txt")
    x = hits(ALIGNED, 1.0)
    level = (dbfs(math.sqrt(sum(v * v for v in x) / len(x))), dbfs(max(abs(v) for v in x)))
    with tempfile.TemporaryDirectory() as work:
        results = {label: measure(os.path.abspath(renderer), preset, work, label, arguments, polarity, starts)
                   for label, arguments, polarity, starts in cases()}
    return results, level


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    results, (rms, peak) = measure_all(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    print(f"input: four 45 Hz 808 hits, rms {rms:.1f} dBFS, peak {peak:.1f} dBFS")
    print(f"{'render':34s} {'rms':>6s} {'peak':>6s}   correlation")
    for result in results.values():
        print(result.line())


if __name__ == "__main__":
    main()
