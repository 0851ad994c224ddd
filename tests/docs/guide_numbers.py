#!/usr/bin/python3
"""The levels the README and the user guide give are what Okavel does today: each is
measured again with the real renderer (the demo loop at the defaults and with each preset;
the 808 renders of tools/measure_phase.py) and the sentence or table row that gives it must
be in the text as it would be written now. A number that no longer holds, or two places
giving one number differently, fails, naming the text that is expected. The presets' table
on the reference signals is tools/measure_presets.py's to check, not this script's.

usage: guide_numbers.py OKAVEL_RENDER SOURCE_DIR
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def samples(path):
    """Every sample of every channel, as floats: 32-bit float WAV (okavel-render's) or
    24-bit PCM (the demo loop's), read here and not by the code under test."""
    with open(path, "rb") as f:
        data = f.read()
    at, chunks = 12, {}
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunks[tag] = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    if struct.unpack_from("<H", chunks[b"fmt "], 0)[0] in (3, 0xFFFE) and struct.unpack_from("<H", chunks[b"fmt "], 14)[0] == 32:
        body = chunks[b"data"]
        return struct.unpack(f"<{len(body) // 4}f", body)
    with wave.open(path) as w:
        assert w.getsampwidth() == 3, f"{path}: not 24-bit"
        raw = w.readframes(w.getnframes())
    return [int.from_bytes(raw[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(raw), 3)]


def peak(values):
    return 20 * math.log10(max(abs(v) for v in values))


def rms(values):
    return 10 * math.log10(sum(v * v for v in values) / len(values))


def signed(value, digits=1):
    """A level as the texts write it: a sign always, the minus sign U+2212."""
    return f"{value:+.{digits}f}".replace("-", "\u2212")


def unsigned(value, digits=1):
    return f"{value:.{digits}f}".replace("-", "\u2212")


def demo_claims(renderer, source_dir, work):
    loop = os.path.join(work, "demo-loop.wav")
    subprocess.run([sys.executable, os.path.join(source_dir, "tools", "make_demo_loop.py"), loop], check=True,
                   stdout=subprocess.DEVNULL)
    source = samples(loop)

    def rendered(*arguments):
        out = os.path.join(work, "out.wav")
        if os.path.exists(out):
            os.remove(out)
        subprocess.run([renderer, loop, out, "--quiet"] + list(arguments), check=True)
        return samples(out)

    import measure_presets

    outputs = {name: rendered("--preset", file) for file, name in measure_presets.presets(renderer).items()}
    peaks = {name: peak(out) for name, out in outputs.items()}
    loudest, quietest = max(peaks, key=peaks.get), min(peaks, key=peaks.get)
    # A bound, so rounded up: "within 1.6 dB" when the furthest is 1.51 dB away.
    rms_spread = math.ceil(10 * max(abs(rms(out) - rms(source)) for out in outputs.values())) / 10
    defaults = peak(rendered())
    given = unsigned(peak(source))
    return [
        ("README.md", f"the loop's peak goes from {given} to {signed(defaults)} dBFS"),
        ("docs/guide.md", f"the demo loop goes in at {given} dBFS peak and comes out at {signed(defaults)} dBFS"),
        ("docs/guide.md", f"On the demo loop (a full drum-and-bass mix peaking at {given} dBFS, RMS {unsigned(rms(source))} "
                          f"dBFS) the presets give peaks of {signed(peaks[loudest])} ({loudest}) to "
                          f"{signed(peaks[quietest])} dBFS ({quietest}) at RMS levels within {unsigned(rms_spread)} dB "
                          f"of the loop's own; the defaults {signed(defaults)} dBFS."),
    ]


def phase_claims(renderer, source_dir):
    import measure_phase

    results, (input_rms, input_peak) = measure_phase.measure_all(renderer)

    def mean(label):
        hits = results[label].per_hit
        return signed(sum(hits) / len(hits), 2)

    rows = [("`--phase 0`", "--phase 0"), ("`--phase 0.25`", "--phase 0.25"), ("`--phase 0.5`", "--phase 0.5"),
            ("`--phase 0.75`", "--phase 0.75"), ("the 808's polarity flipped, `--phase 0`", "polarity flipped, --phase 0"),
            ("Frequency 44 Hz, `--phase 0`", "--freq 44hz, --phase 0"), ("Frequency 46 Hz, `--phase 0`", "--freq 46hz, --phase 0"),
            ("Attack 200 ms, `--phase 0`", "--attack 200ms, --phase 0")]
    claims = [("docs/guide.md", f"| {row} | {unsigned(results[label].rms)} dBFS | {mean(label)} |") for row, label in rows]
    spread = max(max(abs(v - sum(results[label].per_hit) / 4) for v in results[label].per_hit) for _, label in rows)
    if spread <= 0.02:
        claims.append(("docs/guide.md", "the mean over the four hits (each within 0.02 of it)"))
    else:
        claims.append(("docs/guide.md", f"the mean over the four hits (each within {spread:.2f} of it)"))
    louder = max(r.rms for _, r in results.items() if _.startswith("--phase")) - min(
        r.rms for _, r in results.items() if _.startswith("--phase"))
    drifting = [signed(v, 2) for v in results["hits 0.75 s apart, --phase 0"].per_hit]
    worst = min(r.rms for label, r in results.items() if label.startswith("--phase"))
    against_input = "quieter than" if worst < input_rms else "no quieter than"
    claims += [
        ("docs/guide.md", f"a second apart (peak {unsigned(input_peak)} dBFS)"),
        ("docs/guide.md", f"The same hits and settings are {unsigned(louder)} dB louder"),
        ("docs/guide.md", f"at the worst phase the output is {against_input} the 808 that went in "
                          f"(RMS {unsigned(input_rms)} dBFS)"),
        ("docs/guide.md", f"it went from {drifting[0]} to {drifting[1]}, {drifting[2]} and {drifting[3]}"),
    ]
    return claims


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    renderer, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.path.insert(0, os.path.join(source_dir, "tools"))  # measure_presets, measure_phase
    with tempfile.TemporaryDirectory() as work:
        claims = demo_claims(renderer, source_dir, work) + phase_claims(renderer, source_dir)
    texts = {}
    failed = 0
    for name, claim in claims:
        if name not in texts:
            with open(os.path.join(source_dir, name), encoding="utf-8") as f:
                texts[name] = " ".join(f.read().split())
        if claim in texts[name]:
            print(f"ok      {name}: {claim}")
        else:
            print(f"FAILED  {name} does not say, as measured today: {claim}")
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
