#!/usr/bin/env python3
"""Audio files for the package test, made and measured with Python's own modules (the
clean root has no Python: the files are made and measured outside it).

  audiofile.py kicks OUT.wav SECONDS   writes 16-bit stereo 48 kHz kicks: a decaying 60 Hz
                                       burst four times a second
  audiofile.py frequency IN.wav        prints the frequency of the left channel of a 16-bit
                                       WAV, from its zero crossings
"""
import array
import math
import os
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from jalvsupport import pitch  # noqa: E402

RATE = 48000


def kicks(path, seconds):
    frames = array.array("h")
    for i in range(int(seconds * RATE)):
        t = (i % (RATE // 4)) / RATE
        v = int(0.8 * 32767 * math.exp(-t / 0.08) * math.sin(2 * math.pi * 60 * t))
        frames.extend((v, v))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def frequency(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"audiofile.py: {path} is not 16-bit")
        channels, rate = w.getnchannels(), w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    return pitch([v / 32768.0 for v in samples[0::channels]], rate)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "kicks":
        kicks(sys.argv[2], float(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "frequency":
        print(f"{frequency(sys.argv[2]):.2f}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
