#!/usr/bin/env bash
# Saved states whose base64 size prefix lies, in real hosts:
#  1. jalv (lilv) restores the LV2 state from state.ttl: with each bad prefix the host keeps
#     running and the plug-in plays its defaults (the sub at 51 Hz, the level of a run with
#     no state); the same payload with its true prefix is decoded (the sub alone, at 20 Hz);
#  2. the Standalone app starts, and keeps running, with a corrupt saved state in its
#     settings file.
# Usage: corrupt_state.sh JACKRIG RENDERER ARTEFACTS_DIR   (needs an X display for step 2)
set -euo pipefail
rig=$1
render=$2
artefacts=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
uri=https://okavel.audio/lv2/okavel
source "$here/hostsupport.sh"
export LV2_PATH="$artefacts/LV2"

# A state that sounds nothing like the defaults: Dry 0, the sub at 20 Hz.
write_silence "$work/silence.wav"
"$render" "$work/silence.wav" "$work/out.wav" --freq 20hz --dry 0 --save-state "$work/blob" >/dev/null
size=$(stat -c %s "$work/blob")
start_jack

status=0
# Runs jalv (with state DIR, or none), records two seconds, leaves the level in $level and
# the frequency in $frequency; fails when jalv dies.
run_jalv() {
    local state=$1
    rm -f "$work/jalv.in"
    mkfifo "$work/jalv.in"
    if [ -n "$state" ]; then
        jalv -n okavel -l "$state" "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
    else
        jalv -n okavel "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
    fi
    local jalv=$!
    pids+=("$jalv")
    exec 3>"$work/jalv.in"
    rm -f "$work/recording.raw"
    "$rig" okavel 2 "$work/recording.raw" || true
    local alive=0
    kill -0 "$jalv" 2>/dev/null || alive=1
    exec 3>&-
    wait "$jalv" 2>/dev/null || true
    level=$(/usr/bin/python3 "$here/jalvsupport.py" level "$work/recording.raw" 2>/dev/null || echo 0)
    frequency=$(/usr/bin/python3 "$here/jalvsupport.py" frequency "$work/recording.raw" 2>/dev/null || echo 0)
    if [ "$alive" -ne 0 ] || grep -qiE "bad_alloc|terminate called|Aborted" "$work/jalv.log"; then
        cat "$work/jalv.log"
        return 1
    fi
}

within() { /usr/bin/python3 -c "import sys; a, b, t = map(float, sys.argv[1:]); sys.exit(0 if abs(a - b) <= t else 1)" "$@"; }

run_jalv "" || { echo "jalv without a state failed"; exit 1; }
defaults=$level
echo "no state: level $defaults"

/usr/bin/python3 "$here/jalvsupport.py" state "$work/blob" "$work/good"
if run_jalv "$work/good" && within "$frequency" 20 0.5; then
    echo "true prefix $size: decoded, $frequency Hz (level $level) ok"
else
    echo "true prefix $size: $frequency Hz, expected 20 FAILED"; status=1
fi

# Negative, wrapping past 32 bits, the largest int, 23 digits, larger than the payload,
# not a number.
for prefix in -5 3000000000 4294967295 2147483647 12345678901234567890123 $((size * 2)) 12x; do
    rm -rf "$work/bad"
    /usr/bin/python3 "$here/jalvsupport.py" state "$work/blob" "$work/bad" "$prefix"
    if run_jalv "$work/bad" && within "$level" "$defaults" "$(/usr/bin/python3 -c "print($defaults * 0.1)")" \
        && within "$frequency" 51 1; then
        echo "prefix $prefix: host alive, defaults played (level $level, $frequency Hz) ok"
    else
        echo "prefix $prefix: level $level, $frequency Hz; defaults $defaults FAILED"; status=1
    fi
done

# The Standalone keeps its own saved state in ~/.config/Okavel.settings.
mkdir -p "$HOME/.config"
printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="-5.%s"/>\n</PROPERTIES>\n' \
    "$(/usr/bin/python3 "$here/jalvsupport.py" state "$work/blob" "$work/standalone" >/dev/null; sed -n 's/.*StateString> "[^.]*\.\([^"]*\)".*/\1/p' "$work/standalone/state.ttl")" \
    >"$HOME/.config/Okavel.settings"
background "$artefacts/Standalone/Okavel" >"$work/standalone.log" 2>&1
app=$!
# Started: its editor drawn (after the state was read), and the app still running.
if window=$(wait_for_window) && poll 60 editor_shown "$window" "$work/standalone.png" 1 --drawn >/dev/null \
    && kill -0 "$app" 2>/dev/null; then
    echo "Standalone with a corrupt saved state: started ok"
else
    echo "Standalone with a corrupt saved state: did not start FAILED"; cat "$work/standalone.log"; status=1
fi
exit $status
