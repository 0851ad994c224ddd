# Shared by the host test scripts (sourced): a work folder and HOME that go away at exit
# with every process started through `background`, a JACK server on the dummy driver, and
# waiting for the plug-in's window.

hostsupport=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # A host that does not quit within 15 s of being asked is reported with its threads'
    # stacks, then killed: the test's own checks have already given their verdict.
    local p _
    for p in "${pids[@]}"; do
        for _ in $(seq 1 150); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$p" 2>/dev/null; then
            echo "cleanup: $(cat "/proc/$p/comm" 2>/dev/null || echo "process $p") did not quit within 15 s of SIGTERM; its stacks:" >&2
            timeout 60 gdb -q -nx -batch -ex 'set debuginfod enabled off' -ex 'thread apply all bt' -p "$p" 2>/dev/null | grep '^#\|^Thread' >&2 || true
            kill -9 "$p" 2>/dev/null || true
        fi
    done
    wait "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home
mkdir -p "$HOME"
# A host run without a display still gets one in the plug-in: JUCE opens ":0.0" when DISPLAY
# is unset, and Xlib ends the whole host when that server goes away, such as another test's
# private X server that picked :0. Headless hosts here get a display name no server has.
[ -n "${DISPLAY:-}" ] || export DISPLAY=:none

# Stores the interface scale the editor opens at, as the plug-in's settings file holds it
# (any text: the tests also store values the plug-in must refuse).
store_scale() {
    mkdir -p "$HOME/.config/Okavel"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="UIScale" val="%s"/>\n</PROPERTIES>\n' "$1" \
        >"$HOME/.config/Okavel/Okavel.settings"
}

# Skips the test (exit 77) where JACK's server and its tools are not installed.
need_jack() {
    if ! command -v jackd >/dev/null || ! command -v jack_lsp >/dev/null; then
        echo "jackd and jack_lsp are not installed (tools/install-deps.sh --test installs jackd2): skipped"
        exit 77
    fi
}

# Reports a failed check and goes on: the script's `exit $status` gives the verdict.
fail() {
    echo "$1 FAILED"
    status=1
}

# Records two seconds of the JACK client okavel's output through RIG (okavel_jackrig) and
# prints the sub's frequency; succeeds when it is within 0.5 Hz of HZ.
sub_frequency_is() { # RIG HZ
    local measured
    "$1" okavel 2 "$work/recording.raw" || return 1
    measured=$(/usr/bin/python3 "$hostsupport/jalvsupport.py" frequency "$work/recording.raw")
    echo "$measured Hz"
    /usr/bin/python3 -c "import sys; sys.exit(0 if abs($measured - $2) <= 0.5 else 1)"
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
    if ! timeout 60 jack_wait -w >/dev/null 2>&1; then
        echo "jackd did not start"; cat "$work/jackd.log"; return 1
    fi
}

# Prints the ID of the visible window called Okavel once there is one (a minute at most).
wait_for_window() {
    local window=""
    for _ in $(seq 1 600); do
        window=$(xdotool search --onlyvisible --name '^Okavel$' 2>/dev/null | tail -n 1 || true)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Runs CHECK... again and again until it passes or SECONDS have gone by, then prints what its
# last run printed and returns its status: a check of something the host does in its own
# time (a window drawn at its scale, a value arrived, a glide finished) waits for it, however
# slow the machine. Usage: poll SECONDS CHECK...
poll() {
    local deadline=$((SECONDS + $1)) output status
    shift
    while :; do
        status=0
        output=$("$@" 2>&1) || status=$?
        if [ "$status" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ]; then
            [ -z "$output" ] || echo "$output"
            return "$status"
        fi
        sleep 0.2
    done
}

# Captures WINDOW into PNG and checks that it shows the editor at SCALE; prints what
# checkeditor.py found. --drawn checks only that the editor is drawn at that scale, whatever
# its state shows. Usage: editor_shown WINDOW PNG SCALE [--drawn]
editor_shown() {
    import -window "$1" "$2" 2>/dev/null || { echo "window $1 could not be captured"; return 1; }
    /usr/bin/python3 "$hostsupport/checkeditor.py" "$2" "$hostsupport/../../resources/base.png" \
        "$hostsupport/../../resources/txt.png" "$3" "${@:4}"
}

# A tenth of a second of stereo silence at 48 kHz, for renders that only make a state.
write_silence() {
    /usr/bin/python3 -c "import sys, wave; w = wave.open(sys.argv[1], 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 4800)); w.close()" "$1"
}

# Runs a program that is not Okavel's (Ardour's tools) and that can crash or hang on its own,
# with or without any plug-in. It runs under gdb, so a crash shows its stacks: a crash with no
# frame of Okavel's on the crashing thread's stack, or a hang past SECONDS, is the program's own fault
# and is tried again (three tries in all, each said); a crash with Okavel on the stack and an
# ordinary failure (an exit status the program chose) fail at once, never retried.
# Before a second try, CLEANUP (a command, or :) undoes what a broken try left behind. The
# program's output is on standard output; the stacks of a crash go to standard error.
# Usage: third_party SECONDS CLEANUP COMMAND...
third_party() {
    local seconds=$1 cleanup=$2
    shift 2
    local try status stacks=$work/third-party-stacks.txt crashed=$work/third-party-crashed.txt program name=${1##*/}
    # Ardour's tools are shell scripts that exec the program: gdb runs the shell and follows
    # the exec into the program.
    program=$(command -v "$1")
    if [ "$(head -c 2 "$program")" = "#!" ]; then
        set -- /bin/sh "$program" "${@:2}"
    fi
    for try in 1 2 3; do
        [ "$try" -eq 1 ] || $cleanup
        rm -f "$stacks" "$crashed"
        status=0
        timeout -k 10 "$seconds" gdb -q -nx -batch --return-child-result \
            -ex 'set debuginfod enabled off' -ex 'set pagination off' -ex 'set confirm off' \
            -ex 'set print thread-events off' -ex 'set print inferior-events off' \
            -ex 'handle all nostop noprint pass' \
            -ex 'handle SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL stop print' \
            -ex run \
            -ex 'set logging redirect on' \
            -ex "set logging file $crashed" -ex 'set logging enabled on' -ex 'bt' -ex 'set logging enabled off' \
            -ex "set logging file $stacks" -ex 'set logging enabled on' -ex 'thread apply all bt' -ex 'set logging enabled off' \
            --args "$@" </dev/null 2> >(grep -v -e '^Exception ignored in: <gdb' -e '^Traceback' -e '^  File "/usr/share/gdb' \
                -e '^    def flush' -e '^KeyboardInterrupt' -e '^$' >&2) || status=$?
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
            echo "third_party: try $try of $name hung for ${seconds}s" >&2
            continue
        fi
        # The thread that took the signal decides: Okavel's idle threads (its timer, its message
        # loop) are on the other stacks of every host that loaded it.
        if [ -s "$crashed" ] && grep -q '^#0 ' "$crashed"; then
            if grep -qi 'okavel' "$crashed"; then
                echo "third_party: $name crashed with Okavel on the crashing thread's stack (try $try):" >&2
                cat "$stacks" >&2
                return 1
            fi
            echo "third_party: try $try of $name crashed inside $name, no Okavel frame on the crashing thread's stack:" >&2
            grep -m 12 '^#' "$crashed" >&2 || true
            status=1
            continue
        fi
        [ "$try" -eq 1 ] || echo "third_party: $name passed on try $try" >&2
        return "$status"
    done
    echo "third_party: $name failed three tries on its own" >&2
    return 1
}
