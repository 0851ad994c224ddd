#!/usr/bin/env bash
# Opens the editor in real hosts with an X display: the Standalone app at interface scales
# 1, 1.5 and 2, and jalv.gtk3 loading the LV2 bundle on a JACK server with the dummy driver.
# Each window is captured from the X server, kept in OUT for a person to look at, and checked
# by checkeditor.py. Usage: editor_in_hosts.sh ARTEFACTS_DIR OUT_DIR
set -euo pipefail
artefacts=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"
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
mkdir -p "$HOME/.config/Okavel"

# Stores the interface scale the editor opens at, as the plug-in's settings file holds it.
store_scale() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="UIScale" val="%s"/>\n</PROPERTIES>\n' "$1" \
        >"$HOME/.config/Okavel/Okavel.settings"
}

# Waits for a visible window called Okavel, lets it draw, captures and checks it.
capture() {
    local name=$1 scale=$2 window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name '^Okavel$' 2>/dev/null | tail -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "$name: no editor window appeared"
        return 1
    fi
    sleep 2
    import -window "$window" "$out/$name.png"
    /usr/bin/python3 "$here/checkeditor.py" "$out/$name.png" "$root/resources/base.png" "$root/resources/txt.png" "$scale"
}

status=0
for scale in 1 1.5 2; do
    store_scale "$scale"
    "$artefacts/Standalone/Okavel" >"$work/standalone.log" 2>&1 &
    app=$!
    pids+=("$app")
    capture "standalone-$scale" "$scale" || status=1
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
done

store_scale 1
server=okavel$$
JACK_NO_AUDIO_RESERVATION=1 jackd -n "$server" --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=("$!")
export JACK_DEFAULT_SERVER=$server
if ! timeout 20 jack_wait -w >/dev/null 2>&1; then
    echo "jackd did not start"; cat "$work/jackd.log"; exit 1
fi
# jalv quits when its standard input closes: a FIFO held open keeps it running.
mkfifo "$work/jalv.in"
LV2_PATH="$artefacts/LV2" jalv.gtk3 -n okavel https://okavel.audio/lv2/okavel <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
pids+=("$!")
exec 3>"$work/jalv.in"
capture "jalv-1" 1 || { status=1; cat "$work/jalv.log"; }
exit $status
