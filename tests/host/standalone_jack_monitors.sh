#!/usr/bin/env bash
# The Standalone app on JACK servers (dummy driver, no "system" ports) that hold only what
# PipeWire's JACK shows for a device: a client with physical playback ports and monitor ports
# carrying back what is played (okavel_fakesink), and, for a sound card, capture ports. With
# no audio setup saved, for each case its inputs must be joined to the capture ports only (to
# nothing where there are none: it then has no input ports until one is chosen), never to a
# monitor port, its own output, and its outputs to the playback ports:
#  - a virtual sink (PipeWire's null sink): playback and monitor_FL/FR, no capture;
#  - a sound card: playback, monitor_FL/FR and capture_FL/FR on one client;
#  - a card whose monitor ports are known only by their aliases ("CARD:monitor_FL").
# Exits 77 (skipped) only when jackd is not installed.
# Usage: standalone_jack_monitors.sh FAKESINK ARTEFACTS_DIR   (needs an X display)
set -euo pipefail
fakesink=$1
app="$(realpath "$2")/Standalone/Okavel"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/hostsupport.sh"
need_jack

status=0

# Every connection of the app's ports, one "OWN PEER" line each, sorted.
connections() {
    jack_lsp -c 'Okavel:' | awk '/^[^ \t]/ { port = $0; next } { sub (/^[ \t]+/, ""); print port " " $0 }' | sort
}

# Waits (10 s at most) until the app's connections are `expected`, then prints them.
await_connections() {
    local expected=$1 now=""
    local deadline=$((SECONDS + 10))
    while [ "$SECONDS" -le "$deadline" ]; do
        now=$(connections)
        [ "$now" = "$expected" ] && break
        sleep 0.2
    done
    printf '%s\n' "$now"
}

run_case() { # NAME CLIENT EXPECTED FAKESINK-OPTIONS...
    local name=$1 client=$2 expected=$3
    shift 3
    local server="okavel-monitors-$$-${name// /-}"
    export JACK_DEFAULT_SERVER=$server
    rm -rf "$HOME/.config"
    mkdir -p "$HOME/.config"

    JACK_NO_AUDIO_RESERVATION=1 background jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 -C 0 -P 0 >"$work/jackd.log" 2>&1
    local jack_pid=$!
    if ! timeout 20 jack_wait -w >/dev/null 2>&1; then
        fail "$name: jackd did not start"; cat "$work/jackd.log"; kill "$jack_pid"; return
    fi
    background "$fakesink" "$client" "$@" >"$work/fakesink.log" 2>&1
    local sink_pid=$!
    local deadline=$((SECONDS + 10))
    until grep -q ready "$work/fakesink.log"; do
        if [ "$SECONDS" -gt "$deadline" ] || ! kill -0 "$sink_pid" 2>/dev/null; then
            fail "$name: the fake device did not start"; cat "$work/fakesink.log"; kill "$jack_pid"; return
        fi
        sleep 0.1
    done

    background "$app" >"$work/standalone.log" 2>&1
    local app_pid=$!
    if ! wait_for_window >/dev/null; then
        fail "$name: the app showed no window"; cat "$work/standalone.log"
    else
        local got
        got=$(await_connections "$expected")
        echo "$name: the app's connections:"
        sed 's/^/    /' <<<"${got:-(none)}"
        [ "$got" = "$expected" ] || { fail "$name: expected"; sed 's/^/    /' <<<"${expected:-(none)}"; }
        if grep -q 'monitor\|-return' <<<"$got"; then
            fail "$name: an input is joined to a monitor port"
        fi
        if grep -q 'Okavel:in_1' <<<"$expected" && ! jack_lsp 'Okavel:' | grep -qx 'Okavel:in_1'; then
            fail "$name: the app has no input ports"
        fi
    fi
    # One at a time, each client before its server: a JACK client whose server goes away
    # while it closes can wait for it for ever.
    stop "$app_pid"
    stop "$sink_pid"
    stop "$jack_pid"
}

stop() { # PID: asks it to end, and makes it end if it has not within 10 s
    kill "$1" 2>/dev/null || true
    local deadline=$((SECONDS + 10))
    while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -le "$deadline" ]; do
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

playback() { # CLIENT: the app's outputs joined to its playback ports
    printf 'Okavel:out_1 %s:playback_FL\nOkavel:out_2 %s:playback_FR\n' "$1" "$1"
}
capture() { # CLIENT: the app's inputs joined to its capture ports
    printf 'Okavel:in_1 %s:capture_FL\nOkavel:in_2 %s:capture_FR\n' "$1" "$1"
}

run_case "virtual sink" "Virtual Sink" "$(playback "Virtual Sink" | sort)"
run_case "sound card" "Built-in Audio" "$({ capture "Built-in Audio"; playback "Built-in Audio"; } | sort)" --capture
run_case "monitors known by alias" "USB Card" "$({ capture "USB Card"; playback "USB Card"; } | sort)" --capture --monitors-by-alias

exit $status
