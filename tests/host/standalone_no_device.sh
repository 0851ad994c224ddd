#!/usr/bin/env bash
# The Standalone app's notice bar, captured from the X server:
#  1. with no audio device to open (no JACK server; ALSA given a configuration without any
#     device) it shows the two-line notice that no device is open and what to do, and says
#     the same on standard error;
#  2. with a device open (a dummy JACK server) and the input muted, as JUCE starts it, the
#     one-line bar of the muted input, and nothing on standard error about a device;
#  3. with a device open and the input unmuted, no bar.
# Exits 77 (skipped) only when jackd is not installed.
# Usage: standalone_no_device.sh ARTEFACTS_DIR   (needs an X display)
set -euo pipefail
app="$(realpath "$1")/Standalone/Okavel"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/hostsupport.sh"
need_jack
notice="Okavel: No audio device is open: connect a sound card or start JACK, then choose it in Settings"

status=0

store_mute() {
    mkdir -p "$HOME/.config"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="%s"/>\n</PROPERTIES>\n' "$1" \
        >"$HOME/.config/Okavel.settings"
}

# Starts the app, waits for its window and then (20 s at most) for its bar to measure
# `expected` ("bar H lines N", H within 2 pixels); checks what it said on stderr.
check_bar() { # NAME EXPECTED-HEIGHT EXPECTED-LINES NOTICE-ON-STDERR(yes|no)
    local name=$1 height=$2 lines=$3 says=$4
    background "$app" >"$work/standalone.log" 2>&1
    local pid=$!
    local window seen=""
    if ! window=$(wait_for_window); then
        fail "$name: no window"; cat "$work/standalone.log"
    else
        local deadline=$((SECONDS + 20))
        while [ "$SECONDS" -le "$deadline" ]; do
            import -window "$window" "$work/$name.png" 2>/dev/null || true
            seen=$(/usr/bin/python3 "$here/noticebar.py" "$work/$name.png" 2>/dev/null || true)
            read -r _ h _ n <<<"${seen:-bar -1 lines -1}"
            if [ "$n" = "$lines" ] && [ $((h - height)) -le 2 ] && [ $((height - h)) -le 2 ]; then
                break
            fi
            sleep 0.3
        done
        echo "$name: $seen (expected bar $height lines $lines)"
        read -r _ h _ n <<<"${seen:-bar -1 lines -1}"
        { [ "$n" = "$lines" ] && [ $((h - height)) -le 2 ] && [ $((height - h)) -le 2 ]; } || fail "$name: the bar"
        if [ "$says" = yes ]; then
            grep -qxF "$notice" "$work/standalone.log" || { fail "$name: no notice on stderr"; cat "$work/standalone.log"; }
        else
            ! grep -q "No audio device" "$work/standalone.log" || fail "$name: a no-device notice with a device open"
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# No device: ALSA reads this configuration instead of its own, which defines every device.
printf '# no devices\n' >"$work/alsa.conf"
ALSA_CONFIG_PATH=$work/alsa.conf JACK_DEFAULT_SERVER="nothing-$$" check_bar "no device" 48 2 yes
# The capture, for whoever wants to see the bar.
[ -n "${OKAVEL_ARTEFACTS_OUT:-}" ] && cp "$work/no device.png" "$OKAVEL_ARTEFACTS_OUT/standalone-no-device.png"

start_jack
check_bar "device open, input muted" 30 1 no
store_mute 0
check_bar "device open, input unmuted" 0 0 no

exit $status
