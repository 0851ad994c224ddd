#!/usr/bin/env python3
"""Writes the reference material the presets' levels are measured on, as 32-bit float WAVs.

usage: tools/make_reference_signals.py FOLDER

  loop.wav   a 120 BPM kick-and-bass loop: a kick on every beat and an eighth-note bass
             line on E1, G1 and A1 between them, two bars
  808.wav    an 808-style hit (a sine falling from 120 Hz to 49 Hz, ringing out over about
             a second and a half) every 2 s, three times
  bass.wav   four held bass notes (E1, A1, D2, G1), 1.5 s each with 0.5 s between them

Each is mono at 44.1 kHz, peaks at -3 dBFS and ends with 2 s of silence, so that a preset's
tail after the last sound can be measured. Everything is synthesised here, deterministically.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_hits  # noqa: E402

RATE = 44100
PEAK_DBFS = -3.0
SILENCE_AFTER = 2.0


def kick(t, noise):
    if t < 0 or t > 0.4:
        return 0.0
    # Pitch falls from 150 Hz to 50 Hz: the phase is the integral of the falling frequency.
    phase = 2 * math.pi * (50 * t + 100 * 0.02 * (1 - math.exp(-t / 0.02)))
    body = math.exp(-t / 0.12) * math.sin(phase)
    click = 0.25 * math.exp(-t / 0.003) * noise
    return body + click


def bassnote(t, f, length, pluck=True):
    """A bass note: the first eight harmonics falling off as a low-passed sawtooth, a short
    attack, a decay to a sustain (a pluck, for the loop's short notes) and a short release."""
    if t < 0 or t > length + 0.06:
        return 0.0
    attack = min(1.0, t / 0.005)
    decay = 0.55 + 0.45 * math.exp(-t / 0.25) if pluck else 0.8 + 0.2 * math.exp(-t / 0.4)
    release = 1.0 if t <= length else max(0.0, 1.0 - (t - length) / 0.06)
    tone = sum(math.sin(2 * math.pi * f * n * t) / n ** 1.5 for n in range(1, 9))
    return attack * decay * release * tone


def eight08(t):
    if t < 0 or t > 1.8:
        return 0.0
    phase = 2 * math.pi * (49 * t + 71 * 0.03 * (1 - math.exp(-t / 0.03)))
    attack = min(1.0, t / 0.002)
    fade = 1.0 if t < 1.6 else (1.8 - t) / 0.2
    return attack * fade * math.exp(-t / 0.45) * math.sin(phase)


def loop():
    random.seed(120)
    beat = 0.5
    length = int(8 * beat * RATE)
    notes = [0, 41.2, 0, 41.2, 0, 49.0, 0, 55.0] * 2  # eighths: the bass between the kicks
    out = []
    for i in range(length):
        t = i / RATE
        noise = random.uniform(-1, 1)
        k = kick(t % beat, noise)
        step = int(t / (beat / 2))
        f = notes[step % len(notes)]
        b = bassnote(t - step * beat / 2, f, 0.2) if f else 0.0
        out.append(k + 0.45 * b)
    return out


def eight08s():
    length = int(6 * RATE)
    return [eight08((i / RATE) % 2.0) for i in range(length)]


def heldbass():
    notes = [41.2, 55.0, 73.4, 49.0]
    out = []
    for f in notes:
        out += [bassnote(i / RATE, f, 1.5, pluck=False) for i in range(int(2.0 * RATE))]
    return out


SIGNALS = {"loop": loop, "808": eight08s, "bass": heldbass}


def normalised(x):
    peak = max(abs(v) for v in x)
    gain = 10 ** (PEAK_DBFS / 20) / peak
    return [v * gain for v in x] + [0.0] * int(SILENCE_AFTER * RATE)


def writewav(path, samples):
    measure_hits.writewav(path, samples, RATE)


def write(folder):
    """Writes every signal into the folder; returns {name: path}."""
    paths = {}
    for name, make in SIGNALS.items():
        paths[name] = os.path.join(folder, name + ".wav")
        writewav(paths[name], normalised(make()))
    return paths


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, path in write(sys.argv[1]).items():
        print(path)
