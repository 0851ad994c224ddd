#!/usr/bin/env bash
# A session saved by Ardour with the LV2 as it was before its parameters became control ports
# (oldlv2/: one track, a stored state with Program 3 renamed and non-default values, made as
# oldlv2/make.lua says): opened with today's LV2, its bounce must match the in-process render
# of the track's input with that state, Ardour must list each parameter once, and Frequency
# set through Ardour's control must be heard.
# Usage: ardour_old_session.sh RENDERER ARTEFACTS_DIR
set -euo pipefail
render=$1
artefacts=$2
here=$(cd "$(dirname "$0")" && pwd)
support="/usr/bin/python3 $here/ardoursupport.py"
source "$here/../hostsupport.sh"
mkdir -p "$work/lv2"
cp -r "$artefacts/LV2/Okavel.lv2" "$work/lv2/"
export LV2_PATH=$work/lv2 SESSION_DIR=$work/session
source "$here/ardourtest.sh"

cp -r "$here/oldlv2/session" "$SESSION_DIR"
# The recording the session refers to (two mono files of 45568 frames), written again: kicks.
ARDOUR_SUPPORT=$here /usr/bin/python3 - "$SESSION_DIR/interchange/session/audiofiles" <<'PY'
import math, os, sys
sys.path.insert(0, os.environ["ARDOUR_SUPPORT"])
from ardoursupport import write_wav
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
rate, frames = 48000, 45568
kick = [0.3 * math.exp(-(i % 12000) / 4000) * math.sin(2 * math.pi * 50 * (i % 12000) / rate) for i in range(frames)]
write_wav(os.path.join(folder, "Take1_LV2-1%L.wav"), rate, [kick])
write_wav(os.path.join(folder, "Take1_LV2-1%R.wav"), rate, [[0.5 * v for v in kick]])
PY
$support input "$SESSION_DIR" LV2 "$work/LV2-in.wav"
$support lv2state "$SESSION_DIR" "$work/LV2.state"
grep -a -q -x "Old kick" "$work/LV2.state" || { echo "the fixture's state is not the one made for it"; exit 1; }

bounce_and_compare okavel LV2

# Each parameter once among the plug-in's controls, under its own name (beside the host's
# own Enabled and Free Wheeling, which Ardour keeps out of sight), and no property controls,
# which would be second copies in the automation lanes.
ardour : ardour7-lua "$here/oldlv2/controls.lua"
sed -n 's/^control: //p' "$work/last.log" | sort >"$work/controls.txt"
printf '%s\n' Attack Dry Enabled "Free Wheeling" Frequency "Monitor sidechain" Release "Sidechain lowpass" Threshold Wet |
    sort >"$work/expected-controls.txt"
if ! cmp -s "$work/controls.txt" "$work/expected-controls.txt"; then
    echo "Ardour lists these controls:"; cat "$work/controls.txt"; status=1
elif grep -q 'Controllable name="property-' "$SESSION_DIR/controls.ardour"; then
    echo "Ardour keeps property controls for the plug-in:"; grep 'Controllable name="property-' "$SESSION_DIR/controls.ardour"; status=1
else
    echo "Ardour lists each of the eight parameters once, as a control port"
fi
# Frequency set to 30 Hz through Ardour's control: the reopened snapshot plays the state
# with that one change.
cp "$work/LV2-in.wav" "$work/LV2freq-in.wav"
quietly "$render" "$work/LV2-in.wav" "$work/scratch.wav" --state "$work/LV2.state" --freq 30hz --save-state "$work/LV2freq.state"
bounce_and_compare freq30 LV2freq
exit $status
