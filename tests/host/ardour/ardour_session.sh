#!/usr/bin/env bash
# Okavel in Ardour, headless: a session on the Dummy backend with one stereo track carrying
# the LV2 (given a saved state made by the plug-in's own code: Program 3, non-default values)
# and one carrying the VST3 (Program 5 chosen and parameters set through Ardour). Each track,
# bounced alone with ardour7-export, must match the in-process render of its recorded input
# with the same state within 1e-5; the session saved, closed and reopened must bounce the same
# again, and the states Ardour saved must read back as what went in.
# Usage: ardour_session.sh RENDERER ARTEFACTS_DIR
set -euo pipefail
render=$1
artefacts=$2
here=$(cd "$(dirname "$0")" && pwd)
support="/usr/bin/python3 $here/ardoursupport.py"
source "$here/../hostsupport.sh"
mkdir -p "$work/vst3" "$work/lv2"
# Copies, so Ardour sees exactly these two bundles.
cp -r "$artefacts/VST3/Okavel.vst3" "$work/vst3/"
cp -r "$artefacts/LV2/Okavel.lv2" "$work/lv2/"
# Ardour takes its VST3 cache as stale unless the bundle is older than the cache.
find "$work/vst3" -exec touch -d '2 minutes ago' {} +
export VST3_PATH=$work/vst3 LV2_PATH=$work/lv2 SESSION_DIR=$work/session
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$work/vst3/Okavel.vst3" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; exit 1; }

source "$here/ardourtest.sh"
fresh_session() { rm -rf "$SESSION_DIR"; }

ardour fresh_session ardour7-lua "$here/create.lua"

# The LV2's state: made by the plug-in's own code, put where Ardour keeps the instance's state.
write_silence "$work/silence.wav"
quietly "$render" "$work/silence.wav" "$work/scratch.wav" --program 3 --freq 30hz --threshold -30db --attack 120ms \
    --release 600 --lowpass 2k --dry 0.8 --wet 0.5 --save-state "$work/LV2.state"
# Two programs renamed, one with non-ASCII letters: names must survive the trip too.
$support rename "$work/LV2.state" "Program 3" "Kick sub"
$support rename "$work/LV2.state" "Program 7" "Bass — über"
$support inject "$work/LV2.state" "$SESSION_DIR"
# The VST3's state, as Ardour saved it.
$support vst3state "$SESSION_DIR/okavel.ardour" "$work/VST3.state"

for track in LV2 VST3; do
    $support input "$SESSION_DIR" "$track" "$work/$track-in.wav"
    bounce_and_compare "only-$track" "$track"
done

# Program 5 holds the values set through Ardour, and is the current program.
if ! head -n 2 "$work/VST3.state" | tail -n 1 | grep -qx 4 \
    || ! grep -a -A 7 -x "Program 5" "$work/VST3.state" | tail -n 7 | tr '\n' ' ' | grep -qx "0.25 0.3 0.4 0.6 0.5 0.7 0.9 "; then
    echo "the VST3 state Ardour saved does not hold Program 5 with the values set"; status=1
fi

# Saved, closed and reopened: the same bounces, and the states Ardour writes back are the
# ones that went in.
ardour : ardour7-lua "$here/reopen.lua"
for track in LV2 VST3; do
    bounce_and_compare "reopened-only-$track" "$track"
done
$support vst3state "$SESSION_DIR/reopened.ardour" "$work/VST3-saved.state"
if ! cmp -s "$work/VST3-saved.state" "$work/VST3.state"; then
    echo "the VST3 state Ardour saved after reopening differs from the one it saved before"; status=1
fi
$support lv2state "$SESSION_DIR" "$work/LV2-saved.state"
if ! cmp -s "$work/LV2-saved.state" "$work/LV2.state"; then
    echo "the LV2 state Ardour saved after reopening differs from the state it was given"; status=1
fi

# Without the plug-in, Ardour logs an error, exits with 0 and bounces the dry track: the
# comparison must catch that. On a loaded machine this export has also failed outright at
# 0 % (exit status 1, no file); then there is nothing that could pass the comparison.
mkdir -p "$work/empty"
if ! LV2_PATH=$work/empty ardour : ardour7-export -b float -o "$work/missing.wav" "$SESSION_DIR" only-LV2; then
    echo "ardour7-export failed without the plug-in and bounced nothing; nothing to compare"
elif $support compare "$work/missing.wav" "$work/only-LV2-expected.wav" 1e-5 >/dev/null; then
    echo "a bounce without the plug-in passed the comparison"; status=1
else
    echo "a bounce without the plug-in differs from the expected render, as it must"
fi
exit $status
