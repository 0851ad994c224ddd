#!/usr/bin/env bash
# The Scale sub-menu's list on screens of several sizes, each on a private X server of that
# size: the GUI tests' ScaleLists case (the editor in hosts' windows, where the list follows
# the screen alone, and in a stand-alone window), then the Standalone app itself. Its window
# frame (title bar, notification bar, border) must fit the screen too, so it offers a scale
# only when the whole window fits: stored at the largest scale there is, it must open at the
# largest scale whose window fits, wholly on the screen, and at the host's largest wherever
# that one's window fits.
# Usage: scale_lists.sh GUI_TESTS ARTEFACTS_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# Screen and the largest scale in a host (the rule's list for 322 x 429). The Standalone's
# largest depends on its frame, which its notice bar makes taller when no audio device opened
# (58 pixels high with a one-line bar, 76 with two): the heights around 429 x 2 plus either
# frame are here, and the scale it shows is read off its window and checked against the frame.
screens=(
    "1920x1080 2.5"
    "1440x900 2"
    "1440x917 2"
    "1440x916 2"
    "1440x935 2"
    "1440x934 2"
    "1366x768 1.5"
    "2560x1440 3"
    "1024x600 1"
    "800x1280 2"
)
ladder=(1 1.5 2 2.5 3 4 5)

if [ "${1:-}" != --inside ]; then
    status=0
    for entry in "${screens[@]}"; do
        read -r screen inhost <<<"$entry"
        echo "== ${screen}"
        WITHDISPLAY_SCREEN=${screen}x24 "$root/tests/gui/withdisplay.sh" "$0" --inside "$screen" "$inhost" "$@" \
            || status=1
    done
    exit $status
fi

screen=$2
inhost=$3
guitests=$4
artefacts=$5
out=$6
mkdir -p "$out"
source "$here/hostsupport.sh"
status=0

"$guitests" --gtest_filter='ScaleLists.*' --gtest_brief=1 >"$work/gtest.log" 2>&1 \
    || { echo "$screen: the in-process scale lists differ"; cat "$work/gtest.log"; status=1; }

store_scale 16
background "$artefacts/Standalone/Okavel" >"$work/standalone.log" 2>&1
if ! window=$(wait_for_window); then
    echo "$screen: no Standalone window appeared"; cat "$work/standalone.log"
    exit 1
fi
# The window is resized once the first frame knows the display, and again when the scale list
# learns the window's frame: it has settled when the X server reports one geometry a while.
geometry=""
steady=0
for _ in $(seq 1 100); do
    info=$(xwininfo -id "$window")
    now=$(awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 }
               /Height:/ { h = $2 } END { print w, h, x, y }' <<<"$info")
    if [ "$now" = "$geometry" ]; then steady=$((steady + 1)); else steady=0; fi
    geometry=$now
    [ "$steady" -ge 10 ] && break
    sleep 0.2
done
read -r w h x y <<<"$geometry"
read -r screenw screenh <<<"${screen/x/ }"
echo "$screen: window ${w}x${h}+${x}+${y}"
if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screenw" ] || [ $((y + h)) -gt "$screenh" ]; then
    echo "$screen: the window is not wholly on the screen"; status=1
fi
# The scale the window holds: the one ladder scale that leaves a frame of a title bar and a
# notice bar around the editor (the ladder's steps are far larger than any frame).
expected=$(/usr/bin/python3 - "$w" "$h" "${ladder[@]}" <<'EOF'
import math, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
for s in sys.argv[3:]:
    fw, fh = w - int(322 * float(s)), h - math.floor(float(s) * 429)
    if 0 <= fw < 40 and 0 <= fh < 150:
        print(s)
EOF
)
if [ "$(wc -w <<<"$expected")" -ne 1 ]; then
    echo "$screen: the window ${w}x${h} is no scale of the ladder with a frame around it"
    exit 1
fi
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/scale-list-$screen.png"
/usr/bin/python3 "$here/checkeditor.py" "$out/scale-list-$screen.png" "$root/resources/base.png" "$root/resources/txt.png" "$expected" \
    >"$work/check.log" || { echo "$screen: the Standalone does not show the editor at its largest scale $expected"; cat "$work/check.log"; status=1; }

# The frame around the editor, as the X server measures the window, decides what fits: the
# next scale's window would not, and the host's largest is offered wherever its window fits.
/usr/bin/python3 - "$w" "$h" "$screenw" "$screenh" "$expected" "$inhost" "${ladder[@]}" <<'EOF' || status=1
import math, sys
w, h, screenw, screenh = (int(v) for v in sys.argv[1:5])
largest, inhost = float(sys.argv[5]), float(sys.argv[6])
ladder = [float(v) for v in sys.argv[7:]]
size = lambda s: (int(322 * s), math.floor(s * 429))
framew, frameh = w - size(largest)[0], h - size(largest)[1]
fits = lambda s: size(s)[0] + framew < screenw and size(s)[1] + frameh < screenh
print(f"frame {framew} x {frameh}")
nextup = ladder[ladder.index(largest) + 1]
ok = True
if fits(nextup):
    print(f"the window at {nextup} would fit, and is not offered"); ok = False
if fits(inhost) and largest != inhost:
    print(f"the host's largest scale {inhost} fits with the frame, and is not offered"); ok = False
sys.exit(0 if ok else 1)
EOF
exit $status
