#!/usr/bin/env python3
"""Helpers for testing the LV2 bundle inside jalv.

  jalvsupport.py state BLOB DIR [PREFIX]
                                  writes DIR/state.ttl: the saved-state blob as the LV2
                                  wrapper stores it (JUCE's "<size>.<chars>" base64), for jalv -l;
                                  PREFIX, when given, replaces the size before the dot
  jalvsupport.py level RAW        prints the RMS level of a recording (both channels)
  jalvsupport.py frequency RAW    prints the frequency of the left channel of a recording
                                  (32-bit float, interleaved stereo, 48 kHz), from the median
                                  period between rising zero crossings of the audible part
"""
import array
import os
import statistics
import sys

URI = "https://okavel.audio/lv2/okavel"
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """JUCE's MemoryBlock::toBase64Encoding: the size, a dot, then 6-bit groups, least significant bits first."""
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(TABLE[(bits >> (6 * i)) & 63] for i in range(count))


def write_state(blob_path, directory, prefix=None):
    os.makedirs(directory, exist_ok=True)
    with open(blob_path, "rb") as f:
        text = juce_base64(f.read())
    if prefix is not None:
        text = prefix + text[text.index("."):]
    with open(os.path.join(directory, "state.ttl"), "w") as f:
        f.write(f"""@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<>
\ta pset:Preset ;
\tlv2:appliesTo <{URI}> ;
\tstate:state [
\t\t<{URI}:StateString> "{text}"
\t] .
""")
    with open(os.path.join(directory, "manifest.ttl"), "w") as f:
        f.write(f"""@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<state.ttl>
\ta pset:Preset ;
\tlv2:appliesTo <{URI}> ;
\trdfs:seeAlso <state.ttl> .
""")


def level(raw_path):
    samples = array.array("f")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    return (sum(v * v for v in samples) / max(len(samples), 1)) ** 0.5


def frequency(raw_path, rate=48000):
    samples = array.array("f")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    return pitch(samples[0::2], rate)


def pitch(left, rate):
    """The frequency of a signal from the median period between its rising zero crossings."""
    crossings = []
    for i in range(1, len(left)):
        a, b = left[i - 1], left[i]
        if a < 0.0 <= b and max(abs(a), abs(b)) > 1e-5:
            crossings.append(i - 1 + a / (a - b))
    periods = [b - a for a, b in zip(crossings, crossings[1:])]
    if len(periods) < 10:
        return 0.0
    return rate / statistics.median(periods)


def main():
    if sys.argv[1] == "state":
        write_state(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif sys.argv[1] == "level":
        print(f"{level(sys.argv[2]):.5f}")
    elif sys.argv[1] == "frequency":
        print(f"{frequency(sys.argv[2]):.2f}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
