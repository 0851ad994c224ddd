#!/usr/bin/env bash
# The Standalone app on a 1440 x 900 screen (run it through withdisplay.sh with
# WITHDISPLAY_SCREEN=1440x900x24): for each stored interface scale, hostile or merely too
# large for this screen, the whole window (title bar included) lies on the screen as the X
# server reports it, and a capture of that screen area shows the editor at the scale it must
# open at.
# Usage: standalone_window.sh ARTEFACTS_DIR OUT_DIR
set -euo pipefail
artefacts=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
app="$artefacts/Standalone/Okavel"
mkdir -p "$out"
source "$here/hostsupport.sh"

read -r screenw screenh < <(xdpyinfo | awk '/dimensions:/ { split ($2, d, "x"); print d[1], d[2] }')
if [ "$screenw" != 1440 ] || [ "$screenh" != 900 ]; then
    echo "needs a 1440x900 screen, got ${screenw}x${screenh}"
    exit 1
fi

# Stored text, and the scale the editor must show on this screen: unusable values give the
# default 1; at 2 and above the window (editor, title bar, notification bar) is taller than
# 900 pixels, so 1.5 is the largest that fits.
cases=(
    "0 1" "-2 1" "nan 1" "inf 1" "1e30 1" "abc 1" "1e-30 1" "50 1"
    "1 1" "1.5 1.5" "2 1.5" "2.5 1.5" "3 1.5"
)

# Whether WINDOW lies wholly on the screen, and whether the screen in its place (so a part off
# the screen would be missing) shows the editor at SCALE; the capture goes to OUT/NAME.png.
window_in_place() { # WINDOW NAME SCALE
    local info x y w h geometry
    info=$(xwininfo -id "$1") || return 1
    x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    geometry="${w}x${h}+${x}+${y}"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screenw" ] || [ $((y + h)) -gt "$screenh" ] \
        || [ "$w" -lt 322 ] || [ "$h" -lt 408 ]; then
        echo "$stored: window $geometry is not wholly on the ${screenw}x${screenh} screen"
        return 1
    fi
    echo "$stored: window $geometry"
    import -window root -crop "$geometry" +repage "$out/$2.png"
    /usr/bin/python3 "$here/checkeditor.py" "$out/$2.png" "$root/resources/base.png" "$root/resources/txt.png" "$3"
}

status=0
for entry in "${cases[@]}"; do
    read -r stored expected <<<"$entry"
    store_scale "$stored"
    background "$app" >"$work/standalone.log" 2>&1
    pid=$!
    name="standalone-window-$stored"
    if ! window=$(wait_for_window); then
        echo "$stored: no window appeared"; cat "$work/standalone.log"; status=1
        kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
        continue
    fi
    # The first frames, the scale list and the resize that follows come in the app's own time:
    # the window is looked at until it is in place and shows the expected scale (a minute at
    # most), and the last look is reported.
    if ! poll 60 window_in_place "$window" "$name" "$expected"; then
        echo "$stored: the window is not wholly on the screen or the screen does not show the editor at scale $expected"
        status=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done

exit $status
