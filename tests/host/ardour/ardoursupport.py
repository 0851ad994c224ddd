#!/usr/bin/env python3
"""Helpers for the Ardour session test.

  ardoursupport.py inject BLOB SESSION_DIR        puts a saved-state blob into every stored
                                                  LV2 state of Okavel in the session
  ardoursupport.py rename BLOB OLD NEW            renames a program in a saved-state blob
  ardoursupport.py lv2state SESSION_DIR OUT       the LV2 state blob Ardour stored last
  ardoursupport.py vst3state SNAPSHOT.ardour OUT  the VST3 state blob held in a snapshot
  ardoursupport.py input SESSION_DIR TRACK OUT    the track's recording as one stereo file
  ardoursupport.py compare A.wav B.wav TOLERANCE  same audio within TOLERANCE (and not silent)
  ardoursupport.py phase HOST.wav R0 R25 R50      the sub-oscillator's phase at the start of a
                                                  host's bounce, from in-process renders started
                                                  at phases 0, 0.25 and 0.5
"""
import base64
import glob
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from jalvsupport import TABLE, juce_base64  # noqa: E402

STATE_KEY = "https://okavel.audio/lv2/okavel:StateString"


def juce_unbase64(text):
    size, _, chars = text.partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= TABLE.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def rename(blob_path, old, new):
    with open(blob_path, "rb") as f:
        data = f.read()
    old_line, new_line = b"\n" + old.encode() + b"\n", b"\n" + new.encode() + b"\n"
    if data.count(old_line) != 1:
        sys.exit(f"no program named {old!r} in {blob_path}")
    with open(blob_path, "wb") as f:
        f.write(data.replace(old_line, new_line))


def state_files(session):
    return sorted(glob.glob(os.path.join(session, "plugins", "*", "state*", "state.ttl")), key=os.path.getmtime)


def state_pattern():
    return re.compile(r'(<' + re.escape(STATE_KEY) + r'>\s*")([^"]*)(")')


def inject(blob_path, session):
    with open(blob_path, "rb") as f:
        text = juce_base64(f.read())
    files = state_files(session)
    if not files:
        sys.exit("no stored LV2 state in " + session)
    for path in files:
        with open(path) as f:
            ttl = f.read()
        ttl, count = state_pattern().subn(lambda m: m.group(1) + text + m.group(3), ttl)
        if count != 1:
            sys.exit("no Okavel state string in " + path)
        with open(path, "w") as f:
            f.write(ttl)


def lv2state(session, out):
    with open(state_files(session)[-1]) as f:
        match = state_pattern().search(f.read())
    # The plug-in's blob ends with its zero byte; okavel-render's state files leave it out.
    blob = juce_unbase64(match.group(2))
    if blob.endswith(b"\0"):
        blob = blob[:-1]
    with open(out, "wb") as f:
        f.write(blob)


def vst3state(snapshot, out):
    for processor in ET.parse(snapshot).iter("Processor"):
        if processor.get("type") == "vst3" and processor.get("name") == "Okavel":
            data = base64.b64decode(processor.find("vst3").find("chunk").text)
            # "VST3", a version and the class ID (48 bytes), then the component's state: the
            # plug-in's own blob, which ends with its zero byte.
            blob = data[48:data.index(b"\0", 48) + 1]
            with open(out, "wb") as f:
                f.write(blob)
            return
    sys.exit("no Okavel VST3 in " + snapshot)


def read_wav(path):
    """Float or 16/24/32-bit integer WAV: (rate, channels, [frames of samples])."""
    with open(path, "rb") as f:
        data = f.read()
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        ident, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if ident == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif ident == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 0xFFFE:
        tag = struct.unpack_from("<H", data, data.index(b"fmt ") + 8 + 24)[0]
    if tag == 3:
        values = struct.unpack("<%df" % (len(samples) // 4), samples)
    elif bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(samples) // 2), samples)]
    else:
        raise SystemExit(f"{path}: unsupported WAV format {tag}/{bits}")
    return rate, channels, [values[i::channels] for i in range(channels)]


def write_wav(path, rate, channels):
    frames = len(channels[0])
    interleaved = [c[i] for i in range(frames) for c in channels]
    payload = struct.pack("<%df" % len(interleaved), *interleaved)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(payload), b"WAVE", b"fmt ", 16, 3, len(channels), rate,
                         rate * 4 * len(channels), 4 * len(channels), 32, b"data", len(payload))
    with open(path, "wb") as f:
        f.write(header + payload)


def track_input(session, track, out):
    files = sorted(glob.glob(os.path.join(session, "interchange", "*", "audiofiles", f"*_{track}-*%[LR].wav")))
    left = [p for p in files if p.endswith("%L.wav")]
    right = [p for p in files if p.endswith("%R.wav")]
    if len(left) != 1 or len(right) != 1:
        sys.exit(f"recording of {track} not found: {files}")
    rate, _, l = read_wav(left[0])
    _, _, r = read_wav(right[0])
    write_wav(out, rate, [l[0], r[0]])


def compare(a_path, b_path, tolerance):
    _, _, a = read_wav(a_path)
    _, _, b = read_wav(b_path)
    frames = min(len(a[0]), len(b[0]))
    worst, peak = 0.0, 0.0
    for ca, cb in zip(a, b):
        for i in range(frames):
            worst = max(worst, abs(ca[i] - cb[i]))
            peak = max(peak, abs(ca[i]))
    ok = worst <= tolerance and peak > 0.01 and abs(len(a[0]) - len(b[0])) <= 2048
    print(f"{os.path.basename(a_path)} vs {os.path.basename(b_path)}: {frames} frames (lengths {len(a[0])}, {len(b[0])}), "
          f"peak {peak:.3f}, largest difference {worst:.3g} (tolerance {tolerance}) {'ok' if ok else 'FAILED'}")
    return ok


def phase(host_path, r0_path, r25_path, r50_path):
    """The sub is the only part of the output that depends on the oscillator's phase, and it
    enters linearly: with D the rest, S and C the sub at phases 0 and 0.25, a render started at
    phase p is D + cos(2 pi p) S + sin(2 pi p) C. Least squares on the host's bounce gives p."""
    import math
    host, r0, r25, r50 = (read_wav(p)[2] for p in (host_path, r0_path, r25_path, r50_path))
    ss = sc = cc = hs = hc = 0.0
    for ch in range(len(host)):
        for i in range(min(len(host[ch]), len(r0[ch]))):
            d = (r0[ch][i] + r50[ch][i]) / 2
            s = (r0[ch][i] - r50[ch][i]) / 2
            c = r25[ch][i] - d
            h = host[ch][i] - d
            ss, sc, cc, hs, hc = ss + s * s, sc + s * c, cc + c * c, hs + h * s, hc + h * c
    det = ss * cc - sc * sc
    a = (hs * cc - hc * sc) / det
    b = (hc * ss - hs * sc) / det
    return (math.atan2(b, a) / (2 * math.pi)) % 1.0


def main():
    command = sys.argv[1]
    if command == "inject":
        inject(sys.argv[2], sys.argv[3])
    elif command == "rename":
        rename(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "lv2state":
        lv2state(sys.argv[2], sys.argv[3])
    elif command == "vst3state":
        vst3state(sys.argv[2], sys.argv[3])
    elif command == "input":
        track_input(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "phase":
        print(repr(phase(*sys.argv[2:6])))
    elif command == "compare":
        sys.exit(0 if compare(sys.argv[2], sys.argv[3], float(sys.argv[4])) else 1)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
