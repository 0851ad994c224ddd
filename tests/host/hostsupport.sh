# Shared by the host test scripts (sourced): a work folder and HOME that go away at exit
# with every process started through `background`, a JACK server on the dummy driver, and
# waiting for the plug-in's window.

work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home
mkdir -p "$HOME"

# Stores the interface scale the editor opens at, as the plug-in's settings file holds it
# (any text: the tests also store values the plug-in must refuse).
store_scale() {
    mkdir -p "$HOME/.config/Okavel"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="UIScale" val="%s"/>\n</PROPERTIES>\n' "$1" \
        >"$HOME/.config/Okavel/Okavel.settings"
}

# Runs a command in the background and remembers it for the cleanup; $! is its PID.
background() {
    "$@" &
    pids+=("$!")
}

# Starts a JACK server of its own on the dummy driver and makes it the default server.
start_jack() {
    local server=okavel$$
    JACK_NO_AUDIO_RESERVATION=1 background jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1
    export JACK_DEFAULT_SERVER=$server
    if ! timeout 20 jack_wait -w >/dev/null 2>&1; then
        echo "jackd did not start"; cat "$work/jackd.log"; return 1
    fi
}

# Prints the ID of the visible window called Okavel once there is one (30 s at most).
wait_for_window() {
    local window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name '^Okavel$' 2>/dev/null | tail -n 1 || true)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# A tenth of a second of stereo silence at 48 kHz, for renders that only make a state.
write_silence() {
    /usr/bin/python3 -c "import sys, wave; w = wave.open(sys.argv[1], 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 4800)); w.close()" "$1"
}
