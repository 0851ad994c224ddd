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
    sleep 2 # first frames, the scale list and the resize that follows
    info=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    geometry="${w}x${h}+${x}+${y}"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$screenw" ] || [ $((y + h)) -gt "$screenh" ] \
        || [ "$w" -lt 322 ] || [ "$h" -lt 408 ]; then
        echo "$stored: window $geometry is not wholly on the ${screenw}x${screenh} screen"
        status=1
    else
        echo "$stored: window $geometry"
    fi
    # What the screen shows in the window's place, so a part off the screen would be missing.
    import -window root -crop "$geometry" +repage "$out/$name.png"
    /usr/bin/python3 "$here/checkeditor.py" "$out/$name.png" "$root/resources/base.png" "$root/resources/txt.png" "$expected" \
        || { echo "$stored: the screen does not show the editor at scale $expected"; status=1; }
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done

exit $status
