#!/usr/bin/env bash
# Opens the editor in real hosts with an X display: the Standalone app at interface scales
# 1, 1.5 and 2, and jalv.gtk3 loading the LV2 bundle on a JACK server with the dummy driver.
# Each window is captured from the X server, kept in OUT for a person to look at, and checked
# by checkeditor.py. Usage: editor_in_hosts.sh ARTEFACTS_DIR OUT_DIR
set -euo pipefail
artefacts=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
source "$here/hostsupport.sh"

# Waits for a visible window called Okavel, then captures it until it shows the editor at
# the scale (a minute at most: the first frames and the scale's resize come in the host's
# own time); the last capture is kept.
capture() {
    local name=$1 scale=$2 window
    if ! window=$(wait_for_window); then
        echo "$name: no editor window appeared"
        return 1
    fi
    poll 60 editor_shown "$window" "$out/$name.png" "$scale"
}

status=0
for scale in 1 1.5 2; do
    store_scale "$scale"
    background "$artefacts/Standalone/Okavel" >"$work/standalone.log" 2>&1
    app=$!
    capture "standalone-$scale" "$scale" || status=1
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
done

store_scale 1
start_jack
# jalv quits when its standard input closes: a FIFO held open keeps it running.
mkfifo "$work/jalv.in"
# (Opened by the child: the shell itself would block opening a FIFO nobody writes to yet.)
LV2_PATH="$artefacts/LV2" jalv.gtk3 -n okavel https://okavel.audio/lv2/okavel <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
pids+=("$!")
exec 3>"$work/jalv.in"
capture "jalv-1" 1 || { status=1; cat "$work/jalv.log"; }
exit $status
