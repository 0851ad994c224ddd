#!/usr/bin/env bash
# The LV2 bundle in jalv on a JACK server with the dummy driver, the audio checked:
#  1. a saved state (Program 1 at 20 Hz, Program 4 at 100 Hz, Dry 0) loaded with jalv -l:
#     the sub sounds at 20 Hz;
#  2. the host's program preset 4: the sub glides to 100 Hz;
#  2b. Frequency set to 30 Hz on its control port, as jalv's console sets it: heard at 30 Hz;
#  3. jalv.gtk3 with the same state: a real pointer drag of 50 px up on Frequency (xdotool)
#     raises it by a quarter of the range: 10^(0.699 x 0.25 + 1.301) = 29.9 Hz.
# Usage: audio_in_jalv.sh JACKRIG RENDERER ARTEFACTS_DIR   (needs an X display for step 3)
set -euo pipefail
rig=$1
render=$2
artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
uri=https://okavel.audio/lv2/okavel
source "$here/hostsupport.sh"
export LV2_PATH="$artefacts/LV2"

# The state, made by the plug-in's own code through the renderer.
write_silence "$work/silence.wav"
"$render" "$work/silence.wav" "$work/out.wav" --program 4 --freq 100hz --dry 0 --save-state "$work/first" >/dev/null
"$render" "$work/silence.wav" "$work/out.wav" --overwrite --state "$work/first" --program 1 --freq 20hz --dry 0 --save-state "$work/blob" >/dev/null
/usr/bin/python3 "$here/jalvsupport.py" state "$work/blob" "$work/state"

start_jack

status=0
# A change reaches the sound in the host's own time (a command read, a block run, a glide):
# recordings are made until the sub is at the expected frequency, for a minute at most.
expect_frequency() {
    local what=$1 expected=$2 result
    if result=$(poll 60 sub_frequency_is "$rig" "$expected"); then
        echo "$what: $result (expected $expected) ok"
    else
        echo "$what: $result, expected $expected FAILED"
        status=1
    fi
}

# jalv reads commands from its standard input and quits when it closes: a FIFO held open.
mkfifo "$work/jalv.in"
# (Opened by the child: the shell itself would block opening a FIFO nobody writes to yet.)
jalv -n okavel -l "$work/state" "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv=$!
pids+=("$jalv")
exec 3>"$work/jalv.in"
expect_frequency "saved state" 20
echo "preset $uri:preset4" >&3
expect_frequency "program preset 4" 100
echo "freq = 30" >&3
expect_frequency "Frequency set to 30 on its control port" 30
exec 3>&-
wait "$jalv" 2>/dev/null || true

background jalv.gtk3 -n okavel -l "$work/state" "$uri" >"$work/jalv-gtk.log" 2>&1
if ! window=$(wait_for_window); then
    echo "jalv.gtk3 showed no editor"; cat "$work/jalv-gtk.log"; exit 1
fi
# The pointer goes to the editor once it is drawn, so its first frame and its reaction to the
# pointer are not raced.
poll 60 editor_shown "$window" "$work/jalv-gtk.png" 1 --drawn || { echo "jalv.gtk3's editor was not drawn at scale 1"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((X + 37))
y=$((Y + 46))
# --sync waits to see the pointer move: bounded, as it may miss a move the editor answers at once.
timeout 20 xdotool mousemove --sync "$x" "$y" || [ $? -eq 124 ]
sleep 0.3
xdotool mousedown 1
sleep 0.3
for step in $(seq 1 10); do
    xdotool mousemove "$x" $((y - 5 * step))
    sleep 0.05
done
sleep 0.3
xdotool mouseup 1
expect_frequency "after a 50 px drag on Frequency" 29.9
exit $status
