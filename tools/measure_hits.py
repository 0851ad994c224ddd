#!/usr/bin/env python3
"""Measures the low end of one-shot drum or bass hits, to choose Okavel's starting points.

usage: tools/measure_hits.py FILE.wav...   (32-bit float WAV, as okavel-render writes it:
       okavel-render hit.flac hit.wav --dry 1 --wet 0 --quiet converts any input it reads)

For each file it prints:
  fundamental  the strongest frequency from 30 to 150 Hz in the 200 ms after the peak
               (Hann window, 1 Hz steps): what Frequency should sit at or an octave under
  attack       the time from the first sound (-40 dB under the peak) to the peak of the
               low end (everything under about 150 Hz)
  tail -20dB   the time from that peak until the low end has fallen 20 dB
The low end's level is taken in 5 ms windows after two one-pole low-pass stages at 150 Hz.
Pure Python: no numpy, so it runs wherever the project builds.
"""
import math
import struct
import sys


def writewav(path, samples, rate):
    """Mono 32-bit float samples as a WAV file."""
    data = struct.pack(f"<{len(samples)}f", *samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, rate * 4, 4, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def readwav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32:
        raise SystemExit(f"{path}: expected 32-bit float samples (render it with okavel-render first)")
    channels, rate = fmt[1], fmt[2]
    values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    mono = [sum(values[i:i + channels]) / channels for i in range(0, len(values) - channels + 1, channels)]
    return mono, rate


def lowpassed(x, rate, cutoff=150.0):
    a = math.exp(-2.0 * math.pi * cutoff / rate)
    out, s1, s2 = [], 0.0, 0.0
    for v in x:
        s1 = v + a * (s1 - v)
        s2 = s1 + a * (s2 - s1)
        out.append(s2)
    return out


def levels(x, rate, window=0.005):
    n = max(1, int(rate * window))
    return [math.sqrt(sum(v * v for v in x[i:i + n]) / n) for i in range(0, len(x) - n + 1, n)], window


def fundamental(x, rate, start):
    seg = x[start:start + int(0.2 * rate)]
    n = len(seg)
    if n < rate * 0.05:
        return float("nan")
    w = [seg[i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i in range(n)]
    best, bestf = -1.0, 0.0
    for f in range(30, 151):
        step = 2 * math.pi * f / rate
        re = sum(v * math.cos(step * i) for i, v in enumerate(w))
        im = sum(v * math.sin(step * i) for i, v in enumerate(w))
        if re * re + im * im > best:
            best, bestf = re * re + im * im, f
    return bestf


def measure(path):
    x, rate = readwav(path)
    env, window = levels(lowpassed(x, rate), rate)
    peak = max(range(len(env)), key=env.__getitem__)
    floor40, floor20 = env[peak] * 0.01, env[peak] * 0.1
    onset = next(i for i in range(peak + 1) if env[i] >= floor40)
    tail = next((i for i in range(peak, len(env)) if env[i] < floor20), len(env))
    return {
        "fundamental": fundamental(x, rate, int(peak * window * rate)),
        "attack": (peak - onset) * window * 1000.0,
        "tail": (tail - peak) * window * 1000.0,
    }


def main(paths):
    if not paths:
        raise SystemExit(__doc__)
    print(f"{'file':48s} {'fundamental':>11s} {'attack':>8s} {'tail -20dB':>10s}")
    for path in paths:
        m = measure(path)
        name = path.rsplit("/", 1)[-1][:48]
        print(f"{name:48s} {m['fundamental']:8.0f} Hz {m['attack']:5.0f} ms {m['tail']:7.0f} ms")


if __name__ == "__main__":
    main(sys.argv[1:])
