#!/usr/bin/env python3
"""Writes a short drum-and-bass loop (174 BPM, two bars played twice) as a 24-bit stereo WAV.

Everything is synthesised here: kick, snare, hats and a bass line, so the demo owes
nothing to sample libraries. Usage: make_demo_loop.py OUT.wav
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
BPM = 174
STEP = 60.0 / BPM / 4  # one sixteenth note, in seconds
BARS = 4


def kick(t):
    if t < 0 or t > 0.35:
        return 0.0
    # Pitch falls from 160 Hz to 48 Hz: the phase is the integral of the falling frequency.
    phase = 2 * math.pi * (48 * t + (160 - 48) * 0.03 * (1 - math.exp(-t / 0.03)))
    return 0.95 * math.exp(-t / 0.12) * math.sin(phase)


def snare(t, noise):
    if t < 0 or t > 0.25:
        return 0.0
    return 0.45 * math.exp(-t / 0.06) * noise + 0.3 * math.exp(-t / 0.04) * math.sin(2 * math.pi * 185 * t)


def hat(t, noise, previous):
    if t < 0 or t > 0.05:
        return 0.0
    return 0.18 * math.exp(-t / 0.012) * (noise - previous)  # first difference: bright


BASS_NOTES = [41.2, 0, 41.2, 0, 0, 0, 49.0, 0, 41.2, 0, 0, 55.0, 0, 0, 36.7, 0]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "demo-loop.wav"
    random.seed(174)
    steps = 16 * BARS
    length = int(steps * STEP * RATE)
    kicks = [s for s in range(steps) if s % 16 in (0, 10)]
    snares = [s for s in range(steps) if s % 16 in (4, 12)]
    hats = [s for s in range(steps) if s % 2 == 0]

    frames = bytearray()
    previous_noise = 0.0
    bass_phase = 0.0
    peak = 0.0
    samples = []
    for i in range(length):
        t = i / RATE
        step = int(t / STEP)
        noise = random.uniform(-1.0, 1.0)
        left = right = 0.0
        for s in (step, step - 1, step - 2, step - 3, step - 4):
            if s < 0:
                continue
            dt = t - s * STEP
            if s in kicks:
                v = kick(dt)
                left += v
                right += v
            if s in snares:
                v = snare(dt, noise)
                left += v * 0.9
                right += v
            if s in hats:
                v = hat(dt, noise, previous_noise)
                left += v * 0.6
                right += v
        previous_noise = noise

        note = BASS_NOTES[step % 16] or BASS_NOTES[(step - 1) % 16]
        if note:
            bass_phase += note * 2 / RATE
            saw = (bass_phase % 1.0) * 2 - 1
            gate = math.exp(-((t - step * STEP) % (2 * STEP)) / 0.18)
            left += 0.22 * gate * saw
            right += 0.22 * gate * saw
        samples.append((left, right))
        peak = max(peak, abs(left), abs(right))

    scale = 0.89 / peak
    for left, right in samples:
        for v in (left, right):
            n = max(-8388607, min(8388607, int(round(v * scale * 8388607))))
            frames += struct.pack("<i", n)[:3]

    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    print(f"wrote {out}: {length / RATE:.2f} s, {BPM} BPM")


if __name__ == "__main__":
    main()
