#!/usr/bin/env bash
# Throughput and peak memory of okavel-render on long files, to compare two builds:
#   bench/render_memory.sh [RENDER ...]      (default: build/render/okavel-render)
# Renders a 10-minute and a 2-hour stereo 48 kHz 16-bit WAV (a looped drum-like pattern)
# to 32-bit float and to 16-bit files beside them, under /usr/bin/time -v. Needs ~5 GB of
# free disk under ${TMPDIR:-/tmp}. A failed render is listed as failed. Numbers go to the
# report, never into a test.
set -euo pipefail

renders=("$@")
[ ${#renders[@]} -eq 0 ] && renders=(build/render/okavel-render)

work=$(mktemp -d "${TMPDIR:-/tmp}/okavel-render-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import math, struct, sys
rate, channels = 48000, 2
second = bytearray()
for i in range(rate):
    t = i % (rate // 4)
    v = 0.8 * math.exp(-t / (0.08 * rate)) * math.sin(2 * math.pi * 60 * t / rate)
    s = int(v * 32767)
    second += struct.pack('<hh', s, int(0.7 * s))
for name, seconds in (("10min", 600), ("2h", 7200)):
    size = len(second) * seconds
    with open(f"{sys.argv[1]}/{name}.wav", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + size) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16))
        f.write(b"data" + struct.pack("<I", size))
        for _ in range(seconds):
            f.write(second)
PY

printf '%-50s %-6s %-5s %10s %12s %14s\n' render file bits "wall (s)" "x realtime" "peak RSS (MB)"
for render in "${renders[@]}"; do
    for name in 10min 2h; do
        seconds=$([ "$name" = 2h ] && echo 7200 || echo 600)
        for bits in 32 16; do
            rm -f "$work/out.wav" # older builds know no --overwrite
            if /usr/bin/time -v -o "$work/time.txt" "$render" "$work/$name.wav" "$work/out.wav" --bits "$bits" --quiet 2> "$work/errors.txt"; then
                wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$work/time.txt")
                rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt")
                printf '%-50s %-6s %-5s %10s %12.0f %14s\n' "$render" "$name" "$bits" "$wall" "$(echo "$seconds / $wall" | bc -l)" "$rss"
            else
                printf '%-50s %-6s %-5s failed: %s\n' "$render" "$name" "$bits" "$(grep -v '^Command' "$work/errors.txt" | head -1)"
            fi
            rm -f "$work/out.wav"
        done
    done
done
