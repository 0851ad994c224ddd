# Shared by the Ardour test scripts (sourced after hostsupport.sh, with render, support and
# SESSION_DIR set): running Ardour's headless tools, and bouncing a track to compare it with
# the in-process render of its recorded input.
quietly() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log"; return 1; }; }
# Ardour 7.3's headless tools sometimes abort inside Ardour (a double free) or hang in its
# butler, with or without a plug-in: those runs are tried again, a wrong bounce never is.
ardour() { # CLEANUP COMMAND...
    local cleanup=$1
    shift
    local status=0
    quietly third_party 120 "$cleanup" "$@" || status=$?
    grep '^third_party:' "$work/last.log" || true
    return $status
}

status=0
check() { "$@" || status=1; }

# Bounces a snapshot with one track playing and compares it with the in-process render.
# The oscillator runs freely from the moment the host creates the instance: its phase at the
# bounce's start is found first, then the in-process render starts from that phase.
bounce_and_compare() { # SNAPSHOT TRACK
    local snapshot=$1 track=$2 phase p
    # Ardour applies the last chosen preset again whenever it loads a session, before the
    # saved state; the program change starts a glide that runs on a wall-clock timer while
    # the export runs faster than real time, so the bounce would depend on the machine's speed.
    # The bounced snapshots forget that preset; the saved state holds the program anyway.
    sed -i 's/last-preset-uri="VST3-P[^"]*"/last-preset-uri=""/; s/last-preset-label="[^"]*"/last-preset-label=""/' \
        "$SESSION_DIR/$snapshot.ardour"
    ardour : ardour7-export -b float -o "$work/$snapshot.wav" "$SESSION_DIR" "$snapshot"
    [ -s "$work/$snapshot.wav" ] || { echo "ardour7-export wrote nothing for $snapshot"; status=1; return; }
    for p in 0 0.25 0.5; do
        quietly "$render" "$work/$track-in.wav" "$work/$track-$p.wav" --overwrite --state "$work/$track.state" --block 512 --phase $p
    done
    phase=$($support phase "$work/$snapshot.wav" "$work/$track-0.wav" "$work/$track-0.25.wav" "$work/$track-0.5.wav")
    quietly "$render" "$work/$track-in.wav" "$work/$snapshot-expected.wav" --overwrite --state "$work/$track.state" --block 512 --phase "$phase"
    echo "$snapshot: the oscillator's phase at the bounce's start: $phase"
    check $support compare "$work/$snapshot.wav" "$work/$snapshot-expected.wav" 1e-5
}
