#!/usr/bin/env bash
# The preset library in an LV2 host: jalv, on a JACK server with the dummy driver, lists every
# preset beside the programs; loading one sets each control port to the value its bundle
# gives, and the sub is heard at the preset's Frequency (measured with Dry turned down).
# Usage: lv2_presets_in_jalv.sh JACKRIG PRESETS_DIR ARTEFACTS_DIR
set -euo pipefail
rig=$1
presets=$2
artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
uri=https://okavel.audio/lv2/okavel
source "$here/hostsupport.sh"
export LV2_PATH="$artefacts/LV2"
bundle=$artefacts/LV2/okavel-presets.lv2
[ -f "$bundle/manifest.ttl" ] || { echo "no preset bundle in $artefacts/LV2"; exit 1; }

start_jack
mkfifo "$work/jalv.in"
# Line-buffered: its answers are read while it runs.
stdbuf -oL jalv -n okavel "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv=$!
pids+=("$jalv")
exec 3>"$work/jalv.in"

status=0
# Waits until jalv has printed a line matching the pattern after the given line count.
wait_for_output() {
    local from=$1 pattern=$2
    for _ in $(seq 1 100); do
        tail -n +"$((from + 1))" "$work/jalv.log" | grep -q -- "$pattern" && return 0
        sleep 0.1
    done
    return 1
}

# Whether each control port the preset PRESET.ttl sets shows its value in jalv's answer to
# "controls"; prints those that do not.
ports_hold() { # PRESET.ttl
    local mark controls symbol value shown held=0
    mark=$(wc -l <"$work/jalv.log")
    echo "controls" >&3
    wait_for_output "$mark" "^wet = " || { echo "jalv printed no controls"; return 1; }
    controls=$(tail -n +"$((mark + 1))" "$work/jalv.log" | sed 's/^> //')
    while read -r symbol value; do
        shown=$(echo "$controls" | sed -n "s/^$symbol = //p" | tail -n 1)
        /usr/bin/python3 -c "import sys; sys.exit(0 if abs(float('$shown' or 'nan') - $value) <= 1e-4 * max(1.0, abs($value)) else 1)" ||
            { echo "$symbol is ${shown:-missing}, the preset says $value"; held=1; }
    done < <(grep -o 'lv2:symbol "[a-z]*" ; pset:value [-0-9.]*' "$1" | awk '{gsub(/"/, "", $2); print $2, $5}')
    return $held
}

# Until jalv answers, it has not loaded the plug-in.
echo "presets" >&3
wait_for_output 0 "(Program 20)" || { echo "jalv listed no presets"; cat "$work/jalv.log"; exit 1; }

count=0
for file in "$presets"/*.txt; do
    name=$(basename "$file" .txt)
    count=$((count + 1))
    label=$(echo "${name^}" | tr '-' ' ')
    sed 's/^> //' "$work/jalv.log" | grep -qxF "$uri/preset/$name ($label)" || fail "jalv does not list $name as \"$label\""

    ttl=$bundle/$name.ttl
    [ -f "$ttl" ] || { fail "the bundle has no $name.ttl"; continue; }
    # jalv applies a preset and a port's value in its own time: its controls are asked for
    # until each port the preset sets holds its value (jalv prints six decimals, as the
    # bundle has), and the sub is recorded until it is at the preset's frequency.
    echo "preset $uri/preset/$name" >&3
    if ! poll 60 ports_hold "$ttl"; then
        fail "$name: the ports do not hold the preset's values"
        continue
    fi
    expected=$(grep -o 'lv2:symbol "freq" ; pset:value [-0-9.]*' "$ttl" | awk '{print $5}')
    echo "dry = 0" >&3
    if measured=$(poll 60 sub_frequency_is "$rig" "$expected"); then
        echo "$name: ports as the preset says, sub at $measured (preset $expected) ok"
    else
        fail "$name: the sub is at $measured, the preset says $expected"
    fi
done
[ "$count" -ge 4 ] || fail "only $count presets in $presets"
exec 3>&-
wait "$jalv" 2>/dev/null || true
exit $status
