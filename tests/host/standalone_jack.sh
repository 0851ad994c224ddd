#!/usr/bin/env bash
# The Standalone app with a JACK server of its own running (dummy driver) beside an ALSA
# device (the default PCM made ALSA's null device, which JUCE would choose on its own), and
# no audio setup saved in its settings:
#  1. it goes to JACK by itself: a client "Okavel" with two inputs and two outputs, joined to
#     the server's hardware ports (system:capture_N, system:playback_N);
#  2. with its input unmuted, kicks played into its inputs (okavel_jackrig, 60 Hz bursts) come
#     back from its outputs with the sub under them at the Frequency default, 51 Hz;
#  3. with the input muted, as JUCE starts it, its outputs are silent: what its notice says;
#  4. with an ALSA setup saved in its settings it stays on ALSA, off JACK.
# Exits 77 (skipped) only when jackd is not installed.
# Usage: standalone_jack.sh JACKRIG ARTEFACTS_DIR   (needs an X display)
set -euo pipefail
rig=$1
app="$(realpath "$2")/Standalone/Okavel"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/hostsupport.sh"
need_jack
start_jack # a server named after this shell's PID, the default for every client started here

status=0
within() { /usr/bin/python3 -c "import sys; a, b, t = map(float, sys.argv[1:]); sys.exit(0 if abs(a - b) <= t else 1)" "$@"; }

# The Standalone's own settings, nothing but whether its input is muted.
store_mute() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="%s"/>\n</PROPERTIES>\n' "$1" \
        >"$HOME/.config/Okavel.settings"
}

# Starts the app and waits for its window, then for its last JACK port; $app_pid is its PID.
start_app() {
    background "$app" >"$work/standalone.log" 2>&1
    app_pid=$!
    if wait_for_window >/dev/null; then
        # The device is open before the window shows: the server lists it in its own time.
        local deadline=$((SECONDS + 60))
        while [ "$SECONDS" -le "$deadline" ]; do
            jack_lsp 2>/dev/null | grep -qx 'Okavel:out_2' && return 0
            sleep 0.2
        done
    fi
    echo "the app shows no JACK ports; its output:"
    cat "$work/standalone.log"
    echo "the server's ports:"
    jack_lsp || true
    return 1
}

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
}

# ALSA reads this from HOME: a device that opens without a sound card.
printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"
mkdir -p "$HOME/.config"
store_mute 0
start_app || exit 1
ports=$(jack_lsp | grep '^Okavel:' || true)
echo "its JACK ports:" $ports
[ "$ports" = "$(printf 'Okavel:in_1\nOkavel:in_2\nOkavel:out_1\nOkavel:out_2')" ] || fail "ports: expected in_1, in_2, out_1, out_2"
# jack_lsp -c lists each port followed by its connections, indented.
connections=$(jack_lsp -c 'Okavel:')
for pair in "Okavel:in_1 system:capture_1" "Okavel:in_2 system:capture_2" \
    "Okavel:out_1 system:playback_1" "Okavel:out_2 system:playback_2"; do
    read -r port peer <<<"$pair"
    awk -v port="$port" -v peer="$peer" '/^[^ \t]/ { current = $0 } /^[ \t]/ && current == port && $1 == peer { found = 1 }
        END { exit found ? 0 : 1 }' <<<"$connections" || fail "$port is not connected to $peer"
done

"$rig" Okavel 2 "$work/unmuted.raw" || fail "okavel_jackrig"
level=$(/usr/bin/python3 "$here/jalvsupport.py" level "$work/unmuted.raw")
frequency=$(/usr/bin/python3 "$here/jalvsupport.py" frequency "$work/unmuted.raw")
echo "input unmuted: level $level, $frequency Hz"
/usr/bin/python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.01 else 1)" "$level" || fail "input unmuted: the outputs are silent"
within "$frequency" 51 1 || fail "input unmuted: the sub is not at 51 Hz"
kill -0 "$app_pid" 2>/dev/null || fail "the app quit while playing"
stop_app

rm "$HOME/.config/Okavel.settings"
start_app || exit 1
"$rig" Okavel 1 "$work/muted.raw" || fail "okavel_jackrig"
level=$(/usr/bin/python3 "$here/jalvsupport.py" level "$work/muted.raw")
echo "input muted (JUCE's default): level $level"
/usr/bin/python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 1e-6 else 1)" "$level" || fail "input muted: the outputs are not silent"
stop_app

# As JUCE saves a device the user chose in its settings (JUCE names ALSA's default PCM by its
# id, as it has no description). Were it not opened, JUCE would fall back to the default, JACK.
cat >"$HOME/.config/Okavel.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
SETTINGS
background "$app" >"$work/standalone.log" 2>&1
app_pid=$!
if ! wait_for_window >/dev/null; then
    fail "saved ALSA setup: the app showed no window"
    cat "$work/standalone.log"
else
    # The device is open before the window shows; as long as start_app waits for a JACK port.
    sleep 5
    if jack_lsp | grep -q '^Okavel:'; then
        fail "saved ALSA setup: the app joined JACK instead"
    elif ! kill -0 "$app_pid" 2>/dev/null; then
        fail "saved ALSA setup: the app quit"
    else
        echo "saved ALSA setup: the app stays off JACK"
    fi
fi
stop_app

exit $status
